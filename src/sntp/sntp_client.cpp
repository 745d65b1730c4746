// TIdSNTP over the UDP client: stamps, sends, waits, and hands the reply to the exchange's pure functions.
#include "sntp/sntp_client.h"

#include <random>
#include <string>

#include "platform/byte_order.h"
#include "sntp/ntp_timestamp.h"

namespace horalink {
namespace {

using platform::NetworkToHost32;

constexpr int kDefaultReplyWaitMs = 1000;  // for a timeout of 0 or less

}  // namespace

TIdSNTP::TIdSNTP(platform::INetwork& network, platform::ISystemClock& clock,
                 ITimeServiceDelegate* time_service)
    : TIdUDPClient(network), clock_(clock), time_service_(time_service) {
  Port = 123;
  ValidateStratum = true;
}

bool TIdSNTP::IsReplyUnusable(const TNTPGram& reply) const {
  return JudgeReply(reply, request_, ValidateStratum) != TReplyVerdict::Usable;
}

TLocalDateTime TIdSNTP::ReplyTimeToLocal(uint32_t seconds, uint32_t fraction) const {
  // Taken into the NTP era nearest the local clock, so the exchange keeps
  // working across 2036-02-07.
  return NearestEra(NtpTimestampToLocalTime(NetworkToHost32(seconds), NetworkToHost32(fraction), clock_),
                    DestinationTimestamp);
}

TLocalDateTime TIdSNTP::QueryTime() {
  const TNtpTimestamp now = LocalTimeToNtpTimestamp(clock_.ReadLocalTime(), clock_);
  std::random_device entropy;
  request_ = MakeRequest(now, entropy());

  std::string bytes;
  WriteGram(request_, bytes);
  Send(bytes);

  const std::string reply_bytes = ReceiveString(ReceiveTimeout > 0 ? ReceiveTimeout : kDefaultReplyWaitMs);
  if (reply_bytes.empty()) {
    last_outcome_ = TQueryOutcome::NoReply;
    return 0;
  }
  if (reply_bytes.size() < kNtpGramSize) {
    last_outcome_ = TQueryOutcome::ShortReply;
    return 0;
  }

  DestinationTimestamp = clock_.ReadLocalTime();
  TNTPGram reply = request_;  // a full header overwrites every field
  ReadGram(reply, reply_bytes);

  OriginateTimestamp = ReplyTimeToLocal(reply.OriginateSeconds, reply.OriginateFraction);
  ReceiveTimestamp = ReplyTimeToLocal(reply.ReceiveSeconds, reply.ReceiveFraction);
  TransmitTimestamp = ReplyTimeToLocal(reply.TransmitSeconds, reply.TransmitFraction);
  const TOffsetAndDelay result =
      ComputeOffsetAndDelay({OriginateTimestamp, ReceiveTimestamp, TransmitTimestamp, DestinationTimestamp});
  RoundTripDelay = result.RoundTripDelay;
  ClockOffset = result.ClockOffset;

  last_verdict_ = JudgeReply(reply, request_, ValidateStratum);
  if (last_verdict_ != TReplyVerdict::Usable) {
    last_outcome_ = TQueryOutcome::Unusable;
    return 0;
  }
  last_outcome_ = TQueryOutcome::Usable;
  return TransmitTimestamp;
}

bool TIdSNTP::DelegatesToTimeService() {
  // Ordered cheapest first; the service manager is asked last.
  return time_service_ != nullptr && clock_.IsNtFamily() &&
         (AlwaysUseTimeService || !clock_.CanEnableSystemTimePrivilege()) && time_service_->IsInstalled();
}

bool TIdSNTP::SyncClock() {
  if (DelegatesToTimeService()) return time_service_->SyncClock(Host, Port, ReceiveTimeout);
  if (QueryTime() == 0) return false;
  return SetLocalClock(OriginateTimestamp + ClockOffset + RoundTripDelay, clock_);
}

bool SetLocalClock(TLocalDateTime value, platform::ISystemClock& clock) {
  const bool nt = clock.IsNtFamily();
  if (nt) {
    if (!clock.OpenProcessToken()) return false;
    clock.LookupSystemTimePrivilege();
    if (!clock.EnableSystemTimePrivilege()) {
      clock.CloseToken();
      return false;
    }
  }
  const TSystemTime fields = DecodeDateTime(value);
  const bool set = clock.SetLocalTime(fields);
  // Windows applies the daylight-saving state in force before the change;
  // a second call with the same fields lands on the right hour.
  if (set) clock.SetLocalTime(fields);
  if (nt) {
    clock.RestorePrivileges();
    clock.CloseToken();
  }
  return set;
}

}  // namespace horalink
