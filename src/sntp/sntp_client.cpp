// One SNTP exchange (RFC 4330 section 5) and the change of the local clock.
#include "sntp/sntp_client.h"

#include <algorithm>
#include <cmath>
#include <random>
#include <string>

#include "platform/byte_order.h"
#include "sntp/ntp_timestamp.h"

namespace horalink {
namespace {

using platform::HostToNetwork32;
using platform::NetworkToHost32;

constexpr uint8_t kClientRequestLiVnMode = 0x1B;  // LI 0, version 3, mode 3 (client)
constexpr int kDefaultReplyWaitMs = 1000;         // for a timeout of 0 or less

uint8_t LeapIndicator(const TNTPGram& g) { return g.LiVnMode >> 6; }
uint8_t Mode(const TNTPGram& g) { return g.LiVnMode & 0x07; }

}  // namespace

std::string_view DescribeVerdict(TReplyVerdict verdict) {
  switch (verdict) {
    case TReplyVerdict::Usable: return "usable";
    case TReplyVerdict::LeapAlarm: return "leap alarm: the server's clock is not synchronised";
    case TReplyVerdict::ZeroTransmit: return "zero transmit time";
    case TReplyVerdict::BadStratum: return "stratum 0 or above 15";
    case TReplyVerdict::WrongMode: return "wrong mode: not a server reply";
    case TReplyVerdict::OriginMismatch: return "origin mismatch: not an answer to our request";
  }
  return "unknown";
}

TIdSNTP::TIdSNTP(platform::INetwork& network, platform::ISystemClock& clock)
    : TIdUDPClient(network), clock_(clock) {
  Port = 123;
  ValidateStratum = true;
}

TReplyVerdict TIdSNTP::JudgeReply(const TNTPGram& reply) const {
  // RFC 4330 section 5: an alarm condition means the server is not synchronised.
  if (LeapIndicator(reply) == 3) return TReplyVerdict::LeapAlarm;
  // A reply without a transmit time tells nothing of the server's clock.
  if (reply.TransmitSeconds == 0 && reply.TransmitFraction == 0) return TReplyVerdict::ZeroTransmit;
  // Stratum 0 is a kiss-o'-death message; 16 and above are unsynchronised or reserved.
  if (ValidateStratum && (reply.Stratum == 0 || reply.Stratum > 15)) return TReplyVerdict::BadStratum;
  // Only server (4) and broadcast (5) messages carry the server's time.
  if (Mode(reply) != 4 && Mode(reply) != 5) return TReplyVerdict::WrongMode;
  // The server copies our Transmit Timestamp into Originate; anything else
  // answers some other request, or none.
  if (reply.OriginateSeconds != request_transmit_seconds_ || reply.OriginateFraction != request_transmit_fraction_) {
    return TReplyVerdict::OriginMismatch;
  }
  return TReplyVerdict::Usable;
}

bool TIdSNTP::IsReplyUnusable(const TNTPGram& reply) const { return JudgeReply(reply) != TReplyVerdict::Usable; }

TLocalDateTime TIdSNTP::QueryTime() {
  TNTPGram gram;
  gram.LiVnMode = kClientRequestLiVnMode;

  const TNtpTimestamp now = LocalTimeToNtpTimestamp(clock_.ReadLocalTime(), clock_);
  std::random_device entropy;
  gram.TransmitSeconds = HostToNetwork32(now.Seconds);
  gram.TransmitFraction = HostToNetwork32(RandomizeBelowMillisecond(now.Fraction, entropy()));
  request_transmit_seconds_ = gram.TransmitSeconds;
  request_transmit_fraction_ = gram.TransmitFraction;

  std::string bytes;
  WriteGram(gram, bytes);
  Send(bytes);

  const std::string reply = ReceiveString(ReceiveTimeout > 0 ? ReceiveTimeout : kDefaultReplyWaitMs);
  if (reply.empty()) {
    last_outcome_ = TQueryOutcome::NoReply;
    return 0;
  }
  if (reply.size() < kNtpGramSize) {
    last_outcome_ = TQueryOutcome::ShortReply;
    return 0;
  }

  DestinationTimestamp = clock_.ReadLocalTime();
  ReadGram(gram, reply);

  // Each timestamp is taken into the NTP era nearest the local clock, so the
  // exchange keeps working across 2036-02-07.
  const auto to_local = [&](uint32_t seconds, uint32_t fraction) {
    return NearestEra(NtpTimestampToLocalTime(NetworkToHost32(seconds), NetworkToHost32(fraction), clock_),
                      DestinationTimestamp);
  };
  OriginateTimestamp = to_local(gram.OriginateSeconds, gram.OriginateFraction);
  ReceiveTimestamp = to_local(gram.ReceiveSeconds, gram.ReceiveFraction);
  TransmitTimestamp = to_local(gram.TransmitSeconds, gram.TransmitFraction);

  RoundTripDelay = (DestinationTimestamp - OriginateTimestamp) - (TransmitTimestamp - ReceiveTimestamp);
  ClockOffset = ((ReceiveTimestamp - OriginateTimestamp) + (TransmitTimestamp - DestinationTimestamp)) / 2.0;

  last_verdict_ = JudgeReply(gram);
  if (last_verdict_ != TReplyVerdict::Usable) {
    last_outcome_ = TQueryOutcome::Unusable;
    return 0;
  }
  last_outcome_ = TQueryOutcome::Usable;
  return TransmitTimestamp;
}

bool TIdSNTP::SyncClock() {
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

uint32_t RandomizeBelowMillisecond(uint32_t fraction, uint32_t random) {
  // The fraction words that read as millisecond m are those from
  // ceil(m * scale / 1000) up to ceil((m + 1) * scale / 1000) - 1.
  const double ms = std::trunc(fraction / kNtpFractionScale * 1000.0);
  const double first = std::ceil(ms * kNtpFractionScale / 1000.0);
  const double last = std::min(std::ceil((ms + 1.0) * kNtpFractionScale / 1000.0) - 1.0, 4294967295.0);
  const auto low = static_cast<uint32_t>(first);
  const auto span = static_cast<uint32_t>(last - first) + 1u;
  return low + random % span;
}

}  // namespace horalink
