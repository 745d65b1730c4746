// How long a program waits for the time service's reply to one request.
#pragma once

#include <cstdint>

namespace horalink::time_service_link {

// The wait for each reply the service allows for the timeout a caller
// asked: kDefaultExchangeWaitMs for 0 or less, else the timeout within
// kServiceMinReplyWaitMs..kServiceMaxReplyWaitMs.
int ServiceReplyWaitMs(int asked_ms);

// The longest the service itself may take for a request with this wait
// per reply and this many samples: each reply waited for as the service
// allows it (ServiceReplyWaitMs), once for each address it may try and once for
// each further sample, and the spacing between samples.
int64_t TimeServiceExchangeMs(int timeout_ms, int samples);

// The program's wait for the reply, from connecting to the last byte: the
// service's exchange for this request, the longest exchange another program
// may have started first with the server (the most samples at the longest
// wait: the service hands on its answer instead, and it may have asked
// more than this request), the service's cap on resolving the name, and
// five seconds for a free pipe instance and reading the request. Never
// longer, whatever the timeout asks.
int64_t TimeServiceReplyDeadlineMs(int timeout_ms, int samples);

}  // namespace horalink::time_service_link
