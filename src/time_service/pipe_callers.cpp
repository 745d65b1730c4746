// The time service's answer to a pipe request, with a caller it cannot name refused first.
#include "time_service/pipe_callers.h"

#include "time_service_link/time_service_protocol.h"

namespace horalink::time_service {

std::string AnswerPipeRequest(TRequestHandler& handler, std::string_view request, const TCaller& caller) {
  if (caller.UserSid.empty()) {
    time_service_link::TSyncReply reply;
    reply.Reason = time_service_link::TRefusal::Unidentified;
    return time_service_link::FormatReply(reply);
  }
  return handler.Handle(request, caller);
}

}  // namespace horalink::time_service
