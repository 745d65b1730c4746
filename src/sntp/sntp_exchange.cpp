// The SNTP exchange as pure functions (RFC 4330 section 5); the client adds the socket and the clock.
#include "sntp/sntp_exchange.h"

#include <algorithm>
#include <cmath>

#include "platform/byte_order.h"

namespace horalink {
namespace {

using platform::HostToNetwork32;

uint8_t LeapIndicator(const TNTPGram& g) { return g.LiVnMode >> 6; }
uint8_t Mode(const TNTPGram& g) { return g.LiVnMode & 0x07; }

// One check on a reply to a request: the verdict and its reason when the reply fails it.
struct TReplyCheck {
  TReplyVerdict Verdict;
  std::string_view Reason;
  bool (*Fails)(const TNTPGram& reply, const TNTPGram& request, bool validate_stratum);
};

// The checks on a reply, in the order they are applied.
constexpr TReplyCheck kReplyChecks[] = {
    // RFC 4330 section 5: an alarm condition means the server is not synchronised.
    {TReplyVerdict::LeapAlarm, "leap alarm: the server's clock is not synchronised",
     [](const TNTPGram& reply, const TNTPGram&, bool) { return LeapIndicator(reply) == 3; }},
    // A reply without a transmit time tells nothing of the server's clock.
    {TReplyVerdict::ZeroTransmit, "zero transmit time",
     [](const TNTPGram& reply, const TNTPGram&, bool) {
       return reply.TransmitSeconds == 0 && reply.TransmitFraction == 0;
     }},
    // Stratum 0 is a kiss-o'-death message; 16 and above are unsynchronised or reserved.
    {TReplyVerdict::BadStratum, "stratum 0 or above 15",
     [](const TNTPGram& reply, const TNTPGram&, bool validate_stratum) {
       return validate_stratum && (reply.Stratum == 0 || reply.Stratum > 15);
     }},
    // Only server (4) and broadcast (5) messages carry the server's time.
    {TReplyVerdict::WrongMode, "wrong mode: not a server reply",
     [](const TNTPGram& reply, const TNTPGram&, bool) { return Mode(reply) != 4 && Mode(reply) != 5; }},
    // The server copies our Transmit Timestamp, random bits included, into
    // Originate; anything else answers some other request, or none.
    {TReplyVerdict::OriginMismatch, "origin mismatch: not an answer to our request",
     [](const TNTPGram& reply, const TNTPGram& request, bool) {
       return reply.OriginateSeconds != request.TransmitSeconds ||
              reply.OriginateFraction != request.TransmitFraction;
     }},
};

}  // namespace

TNTPGram MakeRequest(TNtpTimestamp now, uint32_t random_bits) {
  TNTPGram request;
  request.LiVnMode = kClientRequestLiVnMode;
  request.TransmitSeconds = HostToNetwork32(now.Seconds);
  request.TransmitFraction = HostToNetwork32(RandomizeBelowMillisecond(now.Fraction, random_bits));
  return request;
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

TReplyVerdict JudgeReply(const TNTPGram& reply, const TNTPGram& request, bool validate_stratum) {
  for (const TReplyCheck& check : kReplyChecks) {
    if (check.Fails(reply, request, validate_stratum)) return check.Verdict;
  }
  return TReplyVerdict::Usable;
}

std::string_view DescribeVerdict(TReplyVerdict verdict) {
  if (verdict == TReplyVerdict::Usable) return "usable";
  for (const TReplyCheck& check : kReplyChecks) {
    if (check.Verdict == verdict) return check.Reason;
  }
  return "unknown";
}

TOffsetAndDelay ComputeOffsetAndDelay(const TExchangeTimestamps& t) {
  TOffsetAndDelay result;
  result.RoundTripDelay = (t.Destination - t.Originate) - (t.Transmit - t.Receive);
  result.ClockOffset = ((t.Receive - t.Originate) + (t.Transmit - t.Destination)) / 2.0;
  return result;
}

}  // namespace horalink
