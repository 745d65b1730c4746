// TIdSNTP over the UDP client: stamps, sends, waits, and hands the reply to the exchange's pure functions.
#include "sntp/sntp_client.h"

#include <random>
#include <string>

#include "platform/byte_order.h"
#include "platform/time_server_rules.h"
#include "sntp/ntp_timestamp.h"

namespace horalink {
namespace {

using platform::NetworkToHost32;

constexpr int kDefaultReplyWaitMs = 1000;  // for a timeout of 0 or less

}  // namespace

TIdSNTP::TIdSNTP(platform::INetwork& network, platform::ISystemClock& clock, platform::IClockPrivilege& privilege)
    : TIdSNTP(network, clock) {
  privilege_ = &privilege;
}

TIdSNTP::TIdSNTP(platform::INetwork& network, platform::ISystemClock& clock)
    : TIdUDPClient(network), clock_(clock), privilege_(nullptr) {
  Port = platform::kStandardNtpPort;
  ValidateStratum = true;
}

bool TIdSNTP::IsReplyUnusable(const TNTPGram& reply) const {
  return JudgeReply(reply, request_, ValidateStratum, NotBefore) != TReplyVerdict::Usable;
}

TLocalDateTime TIdSNTP::ReplyTimeToLocal(TNtpTime64 value) const {
  // Taken into the NTP era nearest the local clock, so the exchange keeps
  // working across 2036-02-07; the fraction is kept whole.
  return NearestEra(NtpTimestampToLocalTimePrecise(value, clock_), DestinationTimestamp);
}

TLocalDateTime TIdSNTP::QueryTime() {
  // The zone is read before anything is sent: a failure to read it ends
  // the exchange there, as when the request was stamped in local time.
  UtcOffsetInDays(clock_);
  // The nonce drawn and the socket opened first: the time from the stamp
  // to the send counts as the way out, so nothing slow comes between.
  std::random_device entropy;
  const auto nonce = entropy();
  PrepareSend();
  // The request is stamped from the precise clock, so a fast exchange is
  // timed finer than the millisecond the local time is read in.
  const TNtpTime64 sent = UtcTicksToNtp(clock_.ReadPreciseUtc());
  request_ = MakeRequest(sent, nonce);

  std::string request_bytes;
  WriteGram(request_, request_bytes);
  Send(request_bytes);

  // Anyone who guesses the port can send a datagram from the server's
  // address; only one that echoes our nonce ends the wait, so a forged one
  // cannot end the exchange before the server's own reply arrives.
  std::string dropped;
  std::string reply_bytes = ReceiveAccepted(
      ReceiveTimeout > 0 ? ReceiveTimeout : kDefaultReplyWaitMs, kMaxDatagramsPerQuery,
      [&](const std::string& bytes) {
        TNTPGram candidate;
        if (bytes.size() >= kNtpGramSize) {
          ReadGram(candidate, bytes);
          if (EchoesRequest(candidate, request_)) return true;
        }
        dropped = bytes;
        return false;
      });
  if (reply_bytes.empty()) reply_bytes = std::move(dropped);
  if (reply_bytes.empty()) {
    last_outcome_ = TQueryOutcome::NoReply;
    return 0;
  }
  if (reply_bytes.size() < kNtpGramSize) {
    last_outcome_ = TQueryOutcome::ShortReply;
    return 0;
  }

  const platform::TUtcTicks arrived = clock_.ReadPreciseUtc();
  DestinationTimestamp = UtcTicksToLocalTime(arrived, clock_);
  TNTPGram reply = request_;  // a full header overwrites every field
  ReadGram(reply, reply_bytes);

  const auto word64 = [](uint32_t seconds, uint32_t fraction) {
    return (static_cast<TNtpTime64>(NetworkToHost32(seconds)) << 32) | NetworkToHost32(fraction);
  };
  PreciseTimestamps = {word64(reply.OriginateSeconds, reply.OriginateFraction),
                       word64(reply.ReceiveSeconds, reply.ReceiveFraction),
                       word64(reply.TransmitSeconds, reply.TransmitFraction), UtcTicksToNtp(arrived)};
  OriginateTimestamp = ReplyTimeToLocal(PreciseTimestamps.Originate);
  ReceiveTimestamp = ReplyTimeToLocal(PreciseTimestamps.Receive);
  TransmitTimestamp = ReplyTimeToLocal(PreciseTimestamps.Transmit);
  Precise = ComputePreciseOffsetAndDelay(PreciseTimestamps);
  RoundTripDelay = Precise.DelaySeconds / kSecondsPerDay;
  ClockOffset = Precise.OffsetSeconds / kSecondsPerDay;

  last_verdict_ = JudgeReply(reply, request_, ValidateStratum, NotBefore);
  last_kiss_code_ = last_verdict_ == TReplyVerdict::KissOfDeath ? KissCode(reply) : std::string();
  if (last_verdict_ != TReplyVerdict::Usable) {
    last_outcome_ = TQueryOutcome::Unusable;
    return 0;
  }
  last_outcome_ = TQueryOutcome::Usable;
  return TransmitTimestamp;
}

bool TIdSNTP::SyncClock() {
  if (QueryTime() == 0 || privilege_ == nullptr) return false;
  return SetLocalClock(OriginateTimestamp + ClockOffset + RoundTripDelay, clock_, *privilege_);
}

bool SetLocalClock(TLocalDateTime value, platform::ISystemClock& clock, platform::IClockPrivilege& privilege) {
  return SetLocalClockWith([value] { return DecodeDateTime(value); }, clock, privilege);
}

bool SetLocalClockWith(const std::function<TSystemTime()>& fields_now, platform::ISystemClock& clock,
                       platform::IClockPrivilege& privilege) {
  const bool nt = privilege.IsNtFamily();
  if (nt) {
    if (!privilege.OpenProcessToken()) return false;
    privilege.LookupSystemTimePrivilege();
    if (!privilege.EnableSystemTimePrivilege()) {
      privilege.CloseToken();
      return false;
    }
  }
  const TSystemTime fields = fields_now();
  const bool set = clock.SetLocalTime(fields);
  // Windows applies the daylight-saving state in force before the change;
  // a second call with the same fields lands on the right hour (the
  // microseconds the first call took are lost to it).
  if (set) clock.SetLocalTime(fields);
  if (nt) {
    privilege.RestorePrivileges();
    privilege.CloseToken();
  }
  return set;
}

}  // namespace horalink
