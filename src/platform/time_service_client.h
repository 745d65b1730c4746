// The programs' side of the time service: the real link over the service
// manager and the service's pipe, and the one exchange on that pipe.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/time_service_link.h"
#include "platform/time_service_protocol.h"

namespace horalink::platform {

// How long (ms) a program waits for the service's reply to a request with
// this receive timeout, from connecting to the last byte. The service's own
// exchange waits the timeout (one second for 0 or less, as the client does),
// at most kServiceMaxReplyWaitMs; an exchange with the same server already
// running for another program may come first, which the service waits for
// and answers from; five seconds more cover a free pipe instance, resolving
// the server's name and the service reading the request.
int64_t TimeServiceReplyDeadlineMs(int timeout_ms);

// Sends request_text on the named pipe and reads the one reply, all within
// deadline_ms. Nothing when the pipe is missing or stays busy, when its
// server is not the process server_process_id, or when no complete reply of
// the protocol came in time. The server may identify the caller but not act
// as it. Nothing at all on systems without named pipes.
std::optional<TSyncReply> AskTimeService(const std::string& pipe_name, uint32_t server_process_id,
                                         const std::string& request_text, int64_t deadline_ms);

// The link to the service of this name answering on this pipe: installed
// when the service manager knows the service; a sync goes to the pipe only
// when the pipe's server is the process the service manager runs the
// service in. On systems without a service manager never installed.
std::unique_ptr<ITimeServiceLink> CreateTimeServiceLink(const std::string& service_name = kTimeServiceName,
                                                        const std::string& pipe_name = kTimeServicePipeName);

}  // namespace horalink::platform
