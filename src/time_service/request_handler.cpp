// The time service's request handling: read, policy, per-server rate limit, exchange.
#include "time_service/request_handler.h"

#include <exception>

#include "platform/ascii_case.h"
#include "sync/time_service_policy.h"
#include "sync/time_service_reply_mapping.h"
#include "time_service/service_events.h"

namespace horalink::time_service {
namespace {

using sync::TRefusal;
using sync::TRequestStatus;
using sync::TSyncReply;

TSyncReply RefusedReply(TRefusal reason) {
  TSyncReply reply;
  reply.Reason = reason;
  return reply;
}

// The rate limit's key: the host as the list compares it (ASCII case
// ignored) and the port.
std::string ServerKey(const sync::TSyncRequest& request) {
  return platform::AsciiLowered(request.Host) + ' ' + std::to_string(request.Port);
}

// True while an exchange that started at start_ms still stands in for a new one.
bool IsRecent(uint64_t start_ms, uint64_t now_ms) {
  return now_ms >= start_ms && now_ms - start_ms < kMinExchangeIntervalMs;
}

}  // namespace

std::string TRequestHandler::Handle(std::string_view request_text, const TCaller& caller) {
  return sync::FormatReply(Answer(request_text, caller));
}

size_t TRequestHandler::RecentServerCount() {
  const std::lock_guard<std::mutex> lock(mutex_);
  return records_.size();
}

void TRequestHandler::ReportRefusal(const TCaller& caller, std::string_view host, int port, const TSyncReply& reply) {
  events_.Report(RefusalEvent(caller, host, port, reply));
}

TSyncReply TRequestHandler::Answer(std::string_view request_text, const TCaller& caller) {
  const sync::TParsedRequest parsed = sync::ParseRequest(request_text);
  if (parsed.Status != TRequestStatus::Good) {
    TRefusal reason = TRefusal::Malformed;
    if (parsed.Status == TRequestStatus::TooLong) reason = TRefusal::TooLong;
    if (parsed.Status == TRequestStatus::UnknownVerb) reason = TRefusal::UnknownVerb;
    const TSyncReply reply = RefusedReply(reason);
    ReportRefusal(caller, {}, 0, reply);
    return reply;
  }
  // Read afresh for every request, so an administrator's change takes
  // effect without a restart.
  const TMachineSettings settings = settings_.Read();
  if (!sync::IsServerAllowed(settings.AllowedServers, parsed.Request.Host, parsed.Request.Port)) {
    const TSyncReply reply = RefusedReply(TRefusal::NotAllowed);
    ReportRefusal(caller, parsed.Request.Host, parsed.Request.Port, reply);
    return reply;
  }
  return ExchangeOrReuse(parsed.Request, settings.Limits, caller);
}

TSyncReply TRequestHandler::ExchangeOrReuse(const sync::TSyncRequest& request, const TExchangeLimits& limits,
                                            const TCaller& caller) {
  std::promise<TSyncReply> promise;
  std::shared_future<TSyncReply> reply;
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    const uint64_t now = clock_.Milliseconds();
    // Forget what no request can reuse any more, so the records stay few.
    std::erase_if(records_, [now](const auto& entry) { return !IsRecent(entry.second.StartMs, now); });
    const auto [record, added] = records_.try_emplace(ServerKey(request));
    if (!added) {
      reply = record->second.Reply;
    } else {
      record->second.StartMs = now;
      record->second.Reply = promise.get_future().share();
    }
  }
  // An exchange with this server under way or just made: its reply, once
  // there. The wait is bounded by the exchange's own. The clock it set was
  // reported by the request that ran it; a refusal is this caller's too.
  if (reply.valid()) {
    const TSyncReply reused = reply.get();
    if (!reused.Ok) ReportRefusal(caller, request.Host, request.Port, reused);
    return reused;
  }

  const TSyncReply result = RunExchange(request, limits, caller);
  promise.set_value(result);
  return result;
}

TSyncReply TRequestHandler::RunExchange(const sync::TSyncRequest& request, const TExchangeLimits& limits,
                                        const TCaller& caller) {
  TSyncReply reply;
  try {
    // The samples pass through; the setter spaces them and the exchanger caps the waits.
    const sync::TServerJob job {request.Host, request.Port, request.TimeoutMs, request.Samples, true};
    const sync::TSyncResult result = exchanger_.Exchange(job, limits);
    reply = sync::ReplyForResult(result);
    if (reply.Ok) {
      events_.Report(ClockSetEvent(caller, result));
      return reply;
    }
  } catch (...) {
    // A socket that fails; anything else thrown is no less a failed
    // exchange to the caller, and the callers waiting on this exchange must
    // get a reply whatever it threw.
    reply = RefusedReply(TRefusal::NetworkError);
  }
  ReportRefusal(caller, request.Host, request.Port, reply);
  return reply;
}

}  // namespace horalink::time_service
