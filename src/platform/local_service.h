// A local service of this machine as the system shows it: installed or not, and one request on its pipe.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace horalink::platform {

class ILocalService {
 public:
  virtual ~ILocalService() = default;

  // True when the service manager knows the service.
  virtual bool IsInstalled() = 0;

  // Sends request on the service's pipe and returns the bytes that came
  // back, up to and including the first '\n', all within deadline_ms.
  // Nothing when the service is not running, the pipe is missing or stays
  // busy, its server is not the process the service runs in, more than
  // max_reply_bytes came without a line end, bytes followed the line end,
  // or the deadline passed. The pipe's server may identify the caller but
  // not act as it.
  virtual std::optional<std::string> Ask(const std::string& request, size_t max_reply_bytes,
                                         int64_t deadline_ms) = 0;
};

// The service of this name answering on this pipe. On systems without a
// service manager it is never installed and never answers.
std::unique_ptr<ILocalService> CreateLocalService(const std::string& service_name, const std::string& pipe_name);

// The exchange of Ask on a pipe whose server must be the process
// server_process_id. Nothing at all on systems without named pipes.
std::optional<std::string> AskPipe(const std::string& pipe_name, uint32_t server_process_id, const std::string& request,
                                   size_t max_reply_bytes, int64_t deadline_ms);

}  // namespace horalink::platform
