// The time service's request handling: one at a time per caller, read, policy, bounded lookup, per-address rate limit, exchange.
#include "time_service/request_handler.h"

#include <algorithm>
#include <chrono>
#include <exception>
#include <optional>

#include "time_service_link/time_service_policy.h"
#include "time_service_link/time_service_reply_mapping.h"
#include "time_service/service_events.h"

namespace horalink::time_service {
namespace {

using time_service_link::TRefusal;
using time_service_link::TRequestStatus;
using time_service_link::TSyncReply;

TSyncReply RefusedReply(TRefusal reason) {
  TSyncReply reply;
  reply.Reason = reason;
  return reply;
}

// The rate limit's key: the address as FormatAddress writes it (one text
// for every way of writing it, the zone included) and the port.
std::string AddressKey(const platform::TIpAddress& address, int port) {
  return platform::FormatAddress(address) + ' ' + std::to_string(port);
}

// True while an exchange still stands in for a new one: while it runs, and
// for kMinExchangeIntervalMs from its start for each sample it sent, so
// that however many samples the requests ask, an address gets no more than
// one sample per kMinExchangeIntervalMs on average.
template <typename TRecord>
bool IsRecent(const TRecord& record, uint64_t now_ms) {
  if (record.Done.wait_for(std::chrono::seconds(0)) != std::future_status::ready) return true;
  const uint64_t window = kMinExchangeIntervalMs * static_cast<uint64_t>(std::max(record.Done.get().SamplesSent, 1));
  return now_ms >= record.StartMs && now_ms - record.StartMs < window;
}

// At most how many samples an exchange sent to any one of the request's
// addresses. A silent or unusable reply ends the sampling of an address, so
// it got the usable samples and one more, never more than asked. A result of
// another server (one that confirmed a large step) does not say how many the
// request's own server got: then as many as asked.
int SamplesSentAtMost(const sync::TSyncResult& result, const time_service_link::TSyncRequest& request) {
  const int asked = std::max(request.Samples, 1);
  if (result.Server != request.Host) return asked;
  return std::clamp(result.Samples + 1, 1, asked);
}

}  // namespace

std::string TRequestHandler::Handle(std::string_view request_text, const TCaller& caller) {
  return time_service_link::FormatReply(Answer(request_text, caller));
}

size_t TRequestHandler::RecentServerCount() {
  const std::lock_guard<std::mutex> lock(mutex_);
  return records_.size();
}

void TRequestHandler::ReportRefusal(const TCaller& caller, std::string_view host, int port, const TSyncReply& reply) {
  const std::optional<uint64_t> left_out = warnings_.Admit(caller.UserSid);
  if (left_out) events_.Report(RefusalEvent(caller, host, port, reply, *left_out));
}

TSyncReply TRequestHandler::Answer(std::string_view request_text, const TCaller& caller) {
  const time_service_link::TParsedRequest parsed = time_service_link::ParseRequest(request_text);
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
  if (!time_service_link::IsServerAllowed(settings.AllowedServers, parsed.Request.Host, parsed.Request.Port)) {
    const TSyncReply reply = RefusedReply(TRefusal::NotAllowed);
    ReportRefusal(caller, parsed.Request.Host, parsed.Request.Port, reply);
    return reply;
  }
  // One request of a caller at a time past this point, where the lookup
  // and the exchange may take seconds: a second one while the first is
  // answered would only hold another pipe instance that others wait for.
  // (What comes before is answered at once and holds nothing.)
  const TCallersInFlight::TPlace place = callers_.Enter(caller.UserSid);
  if (!place.Held()) {
    const TSyncReply reply = RefusedReply(TRefusal::Busy);
    ReportRefusal(caller, parsed.Request.Host, parsed.Request.Port, reply);
    return reply;
  }
  // Resolved once, bounded in time; the rate limit and the exchange both
  // go by these addresses.
  TLookup lookup;
  try {
    lookup = exchanger_.Resolve(parsed.Request.Host, caller.UserSid);
  } catch (...) {
    lookup = {};
  }
  if (lookup.Addresses.empty()) {
    const TSyncReply reply = RefusedReply(TRefusal::NetworkError);
    ReportRefusal(caller, parsed.Request.Host, parsed.Request.Port, reply);
    return reply;
  }
  return ExchangeOrReuse(parsed.Request, lookup.Addresses, settings.Limits, caller);
}

TSyncReply TRequestHandler::ExchangeOrReuse(const time_service_link::TSyncRequest& request,
                                            const std::vector<platform::TIpAddress>& addresses,
                                            const TExchangeLimits& limits, const TCaller& caller) {
  std::promise<TExchangeDone> promise;
  std::optional<TExchangeRecord> recent;
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    const uint64_t now = clock_.Milliseconds();
    // Forget what no request can reuse any more, so the records stay few.
    std::erase_if(records_, [now](const auto& entry) { return !IsRecent(entry.second, now); });
    // Any address of the name exchanged with lately stands for all of
    // them: at most one exchange with an address and port in the interval,
    // however the name or address is written.
    for (const platform::TIpAddress& address : addresses) {
      const auto found = records_.find(AddressKey(address, request.Port));
      if (found != records_.end()) {
        recent = found->second;
        break;
      }
    }
    if (!recent) {
      const TExchangeRecord running {now, promise.get_future().share(), caller.UserSid};
      for (const platform::TIpAddress& address : addresses) records_[AddressKey(address, request.Port)] = running;
    }
  }
  // An exchange with this address under way or just made: what it gave,
  // once there. The wait is bounded by the exchange's own. The clock it set
  // was reported by the request that ran it. A failure answers only the
  // caller whose timeout and samples it was got with: another caller's short
  // timeout says nothing of whether the server answers this one. Any other
  // caller is told that the server was asked too recently, and asks again
  // once the rate limit lets it; no exchange starts for it meanwhile, so
  // that a server that is down, or said stop, is not asked once per caller.
  if (recent) {
    const TExchangeDone done = recent->Done.get();
    if (done.Reply.Ok) return done.Reply;
    TSyncReply reply = done.Reply;
    if (recent->CallerSid != caller.UserSid) {
      reply = RefusedReply(TRefusal::Busy);
      reply.Detail = time_service_link::kRecentlyAskedDetail;
    }
    ReportRefusal(caller, request.Host, request.Port, reply);
    return reply;
  }

  const TExchangeDone done = RunExchange(request, addresses, limits, caller);
  promise.set_value(done);
  return done.Reply;
}

TRequestHandler::TExchangeDone TRequestHandler::RunExchange(const time_service_link::TSyncRequest& request,
                                                            const std::vector<platform::TIpAddress>& addresses,
                                                            const TExchangeLimits& limits, const TCaller& caller) {
  TExchangeDone done;
  // Until a result says otherwise: as many as asked.
  done.SamplesSent = std::max(request.Samples, 1);
  try {
    // The samples pass through; the sampler spaces them and the exchanger caps the waits.
    const sync::TServerJob job {request.Host, request.Port, request.TimeoutMs, request.Samples, true};
    const sync::TSyncResult result = exchanger_.Exchange(job, addresses, limits);
    done.SamplesSent = SamplesSentAtMost(result, request);
    done.Reply = time_service_link::ReplyForResult(result);
    if (done.Reply.Ok) {
      events_.Report(ClockSetEvent(caller, result));
      return done;
    }
    if (result.Outcome == sync::TSyncOutcome::StepBudgetRefused) {
      // The service's own bound reached: written once for the exchange,
      // whatever the caller's other warnings.
      events_.Report(StepBudgetEvent(caller, result, limits.MaxCorrectionSeconds));
      return done;
    }
  } catch (...) {
    // A socket that fails; anything else thrown is no less a failed
    // exchange to the caller, and the callers waiting on this exchange must
    // get a reply whatever it threw.
    done.Reply = RefusedReply(TRefusal::NetworkError);
  }
  ReportRefusal(caller, request.Host, request.Port, done.Reply);
  return done;
}

}  // namespace horalink::time_service
