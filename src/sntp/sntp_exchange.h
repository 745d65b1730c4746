// The SNTP exchange without a socket: the request, the verdict on a reply, offset and delay.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/date_time.h"
#include "sntp/ntp_gram.h"
#include "sntp/ntp_timestamp.h"

namespace horalink {

constexpr uint8_t kClientRequestLiVnMode = 0x1B;  // LI 0, version 3, mode 3 (client)

// The request for a precise clock reading: client mode, every field zero
// but the Transmit words, whose fraction carries random_bits below the
// microsecond. Its Transmit words are the nonce a reply must echo.
TNTPGram MakeRequest(TNtpTime64 now, uint32_t random_bits);

// A transmit fraction whose bits below the microsecond are replaced by
// random ones (RFC 4330 section 3), so a reply can be matched to its
// request; the microsecond that the fraction reads as stays the same.
uint32_t RandomizeBelowMicrosecond(uint32_t fraction, uint32_t random);

// What the checks made of a reply: usable, or the first reason to discard it.
enum class TReplyVerdict {
  Usable,
  KissOfDeath,     // stratum 0 in answer to our request: the server says stop (see KissCode)
  LeapAlarm,       // leap indicator 3: the server's clock is not synchronised
  ZeroTransmit,    // no transmit time
  BadStratum,      // stratum 0 not answering our request, or above 15
  WrongMode,       // not a server (4) or broadcast (5) message
  OriginMismatch,  // not an answer to our request
  BeforeFloor,     // sent before the earliest time a correct clock can read (this program's build)
};

// The verdict on a reply to request: the first of the checks, in the order
// the verdicts are listed above, that the reply fails; else Usable. The
// request's Transmit words are the nonce that the reply's Originate must echo.
// validate_stratum false lets any stratum pass. A reply whose Transmit time
// is before floor (compared within 68 years either way, RFC 5905 section 6)
// is BeforeFloor; a floor of 0 lets any time pass.
TReplyVerdict JudgeReply(const TNTPGram& reply, const TNTPGram& request, bool validate_stratum,
                         TNtpTime64 floor = 0);

// True when reply echoes request's Transmit words in its Originate words: an
// answer to that very request. Anything else came from someone who did not
// see the request and is dropped unread (RFC 4330 section 5, RFC 5905 section 8).
bool EchoesRequest(const TNTPGram& reply, const TNTPGram& request);

// The kiss code of a stratum-0 reply: its Reference Identifier as four
// ASCII characters (RFC 4330 section 8), "RATE", "DENY", "RSTR"...; a byte
// outside printable ASCII reads as '?'.
std::string KissCode(const TNTPGram& reply);

// A short English description of a verdict, for diagnostics.
std::string_view DescribeVerdict(TReplyVerdict verdict);

// The four timestamps of one exchange, local day counts: the request's
// departure (as the server echoed it), its arrival at the server, the reply's
// departure from the server and its arrival here.
struct TExchangeTimestamps {
  TLocalDateTime Originate = 0;
  TLocalDateTime Receive = 0;
  TLocalDateTime Transmit = 0;
  TLocalDateTime Destination = 0;
};

// What the four timestamps say, in days.
struct TOffsetAndDelay {
  double ClockOffset = 0;     // ((Receive - Originate) + (Transmit - Destination)) / 2
  double RoundTripDelay = 0;  // (Destination - Originate) - (Transmit - Receive)
};

// The clock offset and round-trip delay of one exchange (RFC 4330 section 5).
TOffsetAndDelay ComputeOffsetAndDelay(const TExchangeTimestamps& t);

// The four timestamps of one exchange as NTP timestamps, as precise as the
// clock read them: T1 the request's departure, T2 its arrival at the server,
// T3 the reply's departure, T4 its arrival here.
struct TPreciseTimestamps {
  TNtpTime64 Originate = 0;
  TNtpTime64 Receive = 0;
  TNtpTime64 Transmit = 0;
  TNtpTime64 Destination = 0;
};

// The same formulas in seconds, each difference taken exactly on the
// 64-bit timestamps before anything is rounded.
struct TPreciseOffsetAndDelay {
  double OffsetSeconds = 0;
  double DelaySeconds = 0;
};
TPreciseOffsetAndDelay ComputePreciseOffsetAndDelay(const TPreciseTimestamps& t);

}  // namespace horalink
