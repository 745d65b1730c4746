// The time service's request handling: read, policy, rate limit, exchange.
#include "time_service/request_handler.h"

#include <exception>

#include "platform/time_service_policy.h"

namespace horalink::time_service {

using platform::TRefusal;
using platform::TRequestStatus;
using platform::TSyncReply;

std::string TRequestHandler::Handle(std::string_view request_text) {
  const std::lock_guard<std::mutex> one_at_a_time(mutex_);
  return platform::FormatReply(Answer(request_text));
}

TSyncReply TRequestHandler::Answer(std::string_view request_text) {
  const platform::TParsedRequest parsed = platform::ParseRequest(request_text);
  switch (parsed.Status) {
    case TRequestStatus::TooLong:
      return RefusedReply(TRefusal::TooLong);
    case TRequestStatus::Malformed:
      return RefusedReply(TRefusal::Malformed);
    case TRequestStatus::UnknownVerb:
      return RefusedReply(TRefusal::UnknownVerb);
    case TRequestStatus::Good:
      break;
  }
  // The list is read afresh for every request, so an administrator's change
  // takes effect without a restart.
  if (!platform::IsServerAllowed(policy_.ReadAllowedServers(), parsed.Request.Host, parsed.Request.Port)) {
    return RefusedReply(TRefusal::NotAllowed);
  }
  return ExchangeOrLast(parsed.Request);
}

TSyncReply TRequestHandler::ExchangeOrLast(const platform::TSyncRequest& request) {
  const uint64_t now = clock_.Milliseconds();
  if (last_start_ms_ && now >= *last_start_ms_ && now - *last_start_ms_ < kMinExchangeIntervalMs) {
    return last_reply_;
  }
  last_start_ms_ = now;
  try {
    last_reply_ = exchanger_.Exchange(request);
  } catch (const std::exception&) {
    // A name that does not resolve or a socket that fails; anything else
    // thrown is no less a failed exchange to the caller.
    last_reply_ = RefusedReply(TRefusal::NetworkError);
  }
  return last_reply_;
}

}  // namespace horalink::time_service
