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

TNtpTime64 Time64(uint32_t seconds, uint32_t fraction) {
  return (static_cast<TNtpTime64>(platform::NetworkToHost32(seconds)) << 32) | platform::NetworkToHost32(fraction);
}

// One check on a reply to a request: the verdict and its reason when the reply fails it.
struct TReplyCheck {
  TReplyVerdict Verdict;
  std::string_view Reason;
  bool (*Fails)(const TNTPGram& reply, const TNTPGram& request, bool validate_stratum, TNtpTime64 floor);
};

// The checks on a reply, in the order they are applied.
constexpr TReplyCheck kReplyChecks[] = {
    // Stratum 0 is a kiss-o'-death message (RFC 4330 section 8), checked
    // first since a kiss may also carry the leap alarm and no transmit time.
    // Only one that answers our request counts as the server's word: a
    // forged kiss must not silence a server.
    {TReplyVerdict::KissOfDeath, "kiss-o'-death: the server asks not to be queried",
     [](const TNTPGram& reply, const TNTPGram& request, bool validate_stratum, TNtpTime64) {
       return validate_stratum && reply.Stratum == 0 && reply.OriginateSeconds == request.TransmitSeconds &&
              reply.OriginateFraction == request.TransmitFraction;
     }},
    // RFC 4330 section 5: an alarm condition means the server is not synchronised.
    {TReplyVerdict::LeapAlarm, "leap alarm: the server's clock is not synchronised",
     [](const TNTPGram& reply, const TNTPGram&, bool, TNtpTime64) { return LeapIndicator(reply) == 3; }},
    // A reply without a transmit time tells nothing of the server's clock.
    {TReplyVerdict::ZeroTransmit, "zero transmit time",
     [](const TNTPGram& reply, const TNTPGram&, bool, TNtpTime64) {
       return reply.TransmitSeconds == 0 && reply.TransmitFraction == 0;
     }},
    // Other stratum-0 replies and 16 and above are unsynchronised or reserved.
    {TReplyVerdict::BadStratum, "stratum 0 or above 15",
     [](const TNTPGram& reply, const TNTPGram&, bool validate_stratum, TNtpTime64) {
       return validate_stratum && (reply.Stratum == 0 || reply.Stratum > 15);
     }},
    // Only server (4) and broadcast (5) messages carry the server's time.
    {TReplyVerdict::WrongMode, "wrong mode: not a server reply",
     [](const TNTPGram& reply, const TNTPGram&, bool, TNtpTime64) { return Mode(reply) != 4 && Mode(reply) != 5; }},
    // The server copies our Transmit Timestamp, random bits included, into
    // Originate; anything else answers some other request, or none.
    {TReplyVerdict::OriginMismatch, "origin mismatch: not an answer to our request",
     [](const TNTPGram& reply, const TNTPGram& request, bool, TNtpTime64) { return !EchoesRequest(reply, request); }},
    // No correct clock reads earlier than the day this program was built: a
    // server that says so (a dead battery's year 2000, a wrapped era) is wrong.
    {TReplyVerdict::BeforeFloor, "sent before this program was built",
     [](const TNTPGram& reply, const TNTPGram&, bool, TNtpTime64 floor) {
       return floor != 0 && NtpSecondsBetween(floor, Time64(reply.TransmitSeconds, reply.TransmitFraction)) < 0;
     }},
};

}  // namespace

TNTPGram MakeRequest(TNtpTime64 now, uint32_t random_bits) {
  TNTPGram request;
  request.LiVnMode = kClientRequestLiVnMode;
  request.TransmitSeconds = HostToNetwork32(static_cast<uint32_t>(now >> 32));
  request.TransmitFraction = HostToNetwork32(RandomizeBelowMicrosecond(static_cast<uint32_t>(now), random_bits));
  return request;
}

uint32_t RandomizeBelowMicrosecond(uint32_t fraction, uint32_t random) {
  // The fraction words that read as microsecond m are those from
  // ceil(m * 2^32 / 10^6) up to ceil((m + 1) * 2^32 / 10^6) - 1.
  constexpr uint64_t kScale = 1ULL << 32;
  constexpr uint64_t kPerSecond = 1000000;
  const uint64_t us = static_cast<uint64_t>(fraction) * kPerSecond / kScale;
  const uint64_t first = (us * kScale + kPerSecond - 1) / kPerSecond;
  const uint64_t last = std::min(((us + 1) * kScale + kPerSecond - 1) / kPerSecond - 1, kScale - 1);
  const uint64_t span = last - first + 1;
  return static_cast<uint32_t>(first + random % span);
}

std::string KissCode(const TNTPGram& reply) {
  // The field holds the wire image: its bytes in memory are the four characters.
  const auto* bytes = reinterpret_cast<const unsigned char*>(&reply.ReferenceIdentifier);
  std::string code;
  for (int i = 0; i < 4; ++i) code += (bytes[i] >= 0x20 && bytes[i] < 0x7F) ? static_cast<char>(bytes[i]) : '?';
  return code;
}

TReplyVerdict JudgeReply(const TNTPGram& reply, const TNTPGram& request, bool validate_stratum, TNtpTime64 floor) {
  for (const TReplyCheck& check : kReplyChecks) {
    if (check.Fails(reply, request, validate_stratum, floor)) return check.Verdict;
  }
  return TReplyVerdict::Usable;
}

bool EchoesRequest(const TNTPGram& reply, const TNTPGram& request) {
  return reply.OriginateSeconds == request.TransmitSeconds && reply.OriginateFraction == request.TransmitFraction;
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

TPreciseOffsetAndDelay ComputePreciseOffsetAndDelay(const TPreciseTimestamps& t) {
  const double request_leg = NtpSecondsBetween(t.Originate, t.Receive);      // T2 - T1
  const double reply_leg = NtpSecondsBetween(t.Destination, t.Transmit);     // T3 - T4
  const double round_trip = NtpSecondsBetween(t.Originate, t.Destination);   // T4 - T1
  const double server_hold = NtpSecondsBetween(t.Receive, t.Transmit);       // T3 - T2
  TPreciseOffsetAndDelay result;
  result.OffsetSeconds = (request_leg + reply_leg) / 2.0;
  result.DelaySeconds = round_trip - server_hold;
  return result;
}

}  // namespace horalink
