// The time service's side of a synchronisation: one request on its pipe, its reply read as a result.
#include "time_service_link/service_server_sync.h"

#include <algorithm>

#include "time_service_link/time_service_deadline.h"
#include "time_service_link/time_service_protocol.h"
#include "time_service_link/time_service_reply_mapping.h"

namespace horalink::time_service_link {

sync::TSyncResult TServiceServerSync::Synchronise(const sync::TServerJob& job) {
  if (!job.SetClock) return ResultForReply(std::nullopt, job);
  // A timeout of 0 or less means the default wait, which 0 asks for on the wire.
  const TSyncRequest request {job.Server, job.Port, std::max(job.TimeoutMs, 0), job.MaxSamples};
  const std::optional<std::string> text = FormatRequest(request);
  if (!text) {
    sync::TSyncResult result = ResultForReply(std::nullopt, job);
    result.Outcome = sync::TSyncOutcome::NetworkError;
    result.ErrorText = "the server's name cannot be sent to the time service";
    return result;
  }
  const std::optional<std::string> answer =
      service_.Ask(*text, kMaxReplyBytes, TimeServiceReplyDeadlineMs(job.TimeoutMs, job.MaxSamples));
  return ResultForReply(answer ? ParseReply(*answer) : std::nullopt, job);
}

}  // namespace horalink::time_service_link
