// The service's exchange: resolve and check the server's address, one TIdSNTP query, a bounded clock set.
#include "time_service/sntp_exchanger.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "platform/exception.h"
#include "platform/time_service_policy.h"
#include "sntp/sntp_client.h"

namespace horalink::time_service {
namespace {

using platform::TRefusal;
using platform::TSyncReply;

constexpr double kSecondsPerDay = 86400.0;

int ReplyWaitMs(int asked_ms) {
  if (asked_ms <= 0) return platform::kDefaultExchangeWaitMs;
  return std::min(asked_ms, platform::kServiceMaxReplyWaitMs);
}

// True when a correction of offset_seconds is within the bound (0: none).
// The clock is read and set in whole milliseconds, so the offset is taken
// to the nearest one: an offset that is the bound, give or take the
// arithmetic's last digits, is within it. A figure that is not a number never is.
bool WithinBound(double offset_seconds, uint32_t max_seconds) {
  if (max_seconds == 0) return true;
  return std::round(std::fabs(offset_seconds) * 1000.0) <= static_cast<double>(max_seconds) * 1000.0;
}

}  // namespace

TSyncReply TSntpExchanger::Exchange(const platform::TSyncRequest& request, const TExchangeLimits& limits) {
  uint32_t address = 0;
  try {
    address = network_.ResolveIPv4(request.Host);
  } catch (const EIdException&) {
    return RefusedReply(TRefusal::NetworkError);
  }
  // Any user of this PC can answer on a local address and port, so a time
  // from there is nobody's to trust unless an administrator said so.
  if (!limits.AllowLocalServers && platform::IsRefusedServerAddress(address, network_.LocalIPv4Addresses())) {
    return RefusedReply(TRefusal::LocalServer);
  }

  // The two-argument client, which never hands the exchange on to the
  // service in turn. It is given the address just checked, not the name,
  // so nothing resolves the name again between the check and the send.
  TIdSNTP client(network_, clock_);
  client.Host = platform::FormatIPv4(address);
  client.Port = request.Port;
  client.ReceiveTimeout = ReplyWaitMs(request.TimeoutMs);
  try {
    client.QueryTime();
  } catch (const EIdException&) {
    return RefusedReply(TRefusal::NetworkError);
  }
  switch (client.LastOutcome()) {
    case TQueryOutcome::Usable:
      break;
    case TQueryOutcome::ShortReply:
      return RefusedReply(TRefusal::ShortReply);
    case TQueryOutcome::Unusable:
      return RefusedReply(TRefusal::UnusableReply);
    case TQueryOutcome::NoReply:
    case TQueryOutcome::NotRun:
      return RefusedReply(TRefusal::NoReply);
  }

  const double offset_seconds = client.ClockOffset * kSecondsPerDay;
  // One reply must not move the clock by more than the administrator allows.
  if (!WithinBound(offset_seconds, limits.MaxCorrectionSeconds)) return RefusedReply(TRefusal::TooFar);
  bool set = false;
  {
    const std::lock_guard<std::mutex> one_set_at_a_time(set_mutex_);
    // The same time TIdSNTP::SyncClock sets.
    set = SetLocalClock(client.OriginateTimestamp + client.ClockOffset + client.RoundTripDelay, clock_);
  }
  if (!set) return RefusedReply(TRefusal::ClockNotSet);
  TSyncReply reply;
  reply.Ok = true;
  reply.OffsetSeconds = offset_seconds;
  reply.DelaySeconds = client.RoundTripDelay * kSecondsPerDay;
  return reply;
}

}  // namespace horalink::time_service
