// The service's exchange: one TIdSNTP per request, its outcome turned into a reply.
#include "time_service/sntp_exchanger.h"

#include <algorithm>

#include "platform/exception.h"
#include "sntp/sntp_client.h"

namespace horalink::time_service {
namespace {

using platform::TRefusal;
using platform::TSyncReply;

constexpr double kSecondsPerDay = 86400.0;

}  // namespace

TSyncReply TSntpExchanger::Exchange(const platform::TSyncRequest& request) {
  // The service never hands the exchange on: this is the two-argument
  // client, which sets the clock itself.
  TIdSNTP client(network_, clock_);
  client.Host = request.Host;
  client.Port = request.Port;
  // 0 keeps the client's own bound for a timeout without one.
  client.ReceiveTimeout = std::min(request.TimeoutMs, kMaxReplyWaitMs);
  bool set = false;
  try {
    set = client.SyncClock();
  } catch (const EIdException&) {
    return RefusedReply(TRefusal::NetworkError);
  }
  if (set) {
    TSyncReply reply;
    reply.Ok = true;
    reply.OffsetSeconds = client.ClockOffset * kSecondsPerDay;
    reply.DelaySeconds = client.RoundTripDelay * kSecondsPerDay;
    return reply;
  }
  switch (client.LastOutcome()) {
    case TQueryOutcome::ShortReply:
      return RefusedReply(TRefusal::ShortReply);
    case TQueryOutcome::Unusable:
      return RefusedReply(TRefusal::UnusableReply);
    case TQueryOutcome::Usable:
      return RefusedReply(TRefusal::ClockNotSet);
    case TQueryOutcome::NoReply:
    case TQueryOutcome::NotRun:
      break;
  }
  return RefusedReply(TRefusal::NoReply);
}

}  // namespace horalink::time_service
