// The SNTP exchange without a socket: request building, the verdict table, offset and delay.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/byte_order.h"
#include "sntp/sntp_exchange.h"

namespace horalink {
namespace {

using platform::HostToNetwork32;
using platform::NetworkToHost32;

// Day-based times are divided by this to go from seconds to days and multiplied by it to come
// back, so results are compared in seconds.
constexpr double kDay = 86400.0;

// The first fraction word that reads as this many microseconds.
uint32_t FractionForUs(uint64_t us) { return static_cast<uint32_t>((us * (1ULL << 32) + 999999) / 1000000); }
// One whole second does not fit: 1000 ms would give 2^32, which the cast cuts to 0. Callers stay
// at 999 ms or below.
uint32_t FractionForMs(int ms) { return FractionForUs(static_cast<uint64_t>(ms) * 1000); }
// The microsecond a fraction word reads as.
uint64_t ReadUs(uint32_t fraction) { return static_cast<uint64_t>(fraction) * 1000000 / (1ULL << 32); }

// Seconds go in the high word and the fraction in the low word, both in host order. The widening
// before the shift is needed, since shifting a 32-bit value by 32 is undefined.
TNtpTime64 T64(uint32_t seconds, uint32_t fraction) { return (static_cast<TNtpTime64>(seconds) << 32) | fraction; }

// Builds a request, serializes it and checks the 48 wire bytes directly, so a mistake in field
// order or byte order cannot cancel out in a matching reader.
TEST(MakeRequest, ClientModeZerosAndTheStampedTransmitTime) {
  struct Case {
    TNtpTimestamp now;
    uint32_t random;
  };
  // The random values include both extremes. The last row starts from the final word of the last
  // second, where any carry out of the fraction would turn the seconds 0xFFFFFFFF into 0.
  const Case cases[] = {
      {{0xE5A1B2C3, 0}, 0},
      {{0xE5A1B2C3, 0x80000000}, 0xFFFFFFFF},
      {{1, FractionForMs(999)}, 12345},
      {{1, FractionForUs(999999)}, 12345},
      {{0xFFFFFFFF, 0xFFFFFFFF}, 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.now.Seconds);
    std::string wire;
    WriteGram(MakeRequest(T64(c.now.Seconds, c.now.Fraction), c.random), wire);
    ASSERT_EQ(wire.size(), 48u);
    // 0x1B is leap indicator 0, version 3, mode 3 (client). The zeros come from a counted string
    // because a literal would end at its first null byte. These 40 bytes are everything ahead of
    // the transmit timestamp.
    EXPECT_EQ(wire.substr(0, 40), "\x1B" + std::string(39, '\0'));
    // Transmit seconds stand on the wire most significant byte first.
    const auto byte = [&](size_t i) { return static_cast<uint8_t>(wire[i]); };
    // The top byte is widened to uint32_t before its shift because 0xE5 << 24 does not fit the int
    // it would otherwise be promoted to. The lower three shifts fit.
    EXPECT_EQ((uint32_t {byte(40)} << 24) | (byte(41) << 16) | (byte(42) << 8) | byte(43), c.now.Seconds);
    const uint32_t fraction = (uint32_t {byte(44)} << 24) | (byte(45) << 16) | (byte(46) << 8) | byte(47);
    // Compared as microseconds, not as words, because the bits below the microsecond are replaced
    // by random ones.
    EXPECT_EQ(ReadUs(fraction), ReadUs(c.now.Fraction));
  }
}

// Two requests stamped at the same instant must still differ, or a reply to one would pass as a
// reply to the other. The difference may lie only below the microsecond, so both still read as
// 123456.
TEST(MakeRequest, RandomBitsMakeEachRequestItsOwnNonce) {
  const TNtpTime64 now = T64(3'000'000'000u, FractionForUs(123456));
  const TNTPGram a = MakeRequest(now, 1);
  const TNTPGram b = MakeRequest(now, 2);
  EXPECT_EQ(a.TransmitSeconds, b.TransmitSeconds);
  EXPECT_NE(a.TransmitFraction, b.TransmitFraction);
  EXPECT_EQ(ReadUs(NetworkToHost32(a.TransmitFraction)), 123456u);
  EXPECT_EQ(ReadUs(NetworkToHost32(b.TransmitFraction)), 123456u);
}

// A microsecond spans 4294 or 4295 fraction words, since 2^32 / 1000000 is about 4294.97. The
// random values 4294 and 4295 therefore sit right at the edge of the span, and 0xFFFFFFFF lies far
// beyond it.
TEST(RandomizeBelowMicrosecond, StaysInsideTheMicrosecondForEveryValue) {
  // Every microsecond near the ends of the second, and a spread between.
  std::vector<uint64_t> microseconds;
  for (uint64_t us = 0; us < 2000; ++us) microseconds.push_back(us);
  // The odd step of 997 keeps the sampled microseconds from sharing the same last digits, and
  // holds the whole list to about 5000 values.
  for (uint64_t us = 2000; us < 998000; us += 997) microseconds.push_back(us);
  for (uint64_t us = 998000; us < 1000000; ++us) microseconds.push_back(us);
  for (const uint64_t us : microseconds) {
    const uint32_t base = FractionForUs(us);
    for (uint32_t random : {0u, 1u, 4294u, 4295u, 0xFFFFFFFFu, 0x12345678u}) {
      const uint32_t f = RandomizeBelowMicrosecond(base, random);
      ASSERT_EQ(ReadUs(f), us) << "us " << us << " random " << random;
    }
    // The whole span is reachable: its first and last words.
    EXPECT_EQ(RandomizeBelowMicrosecond(base, 0), base);
    // The last microsecond is left out because FractionForUs(1000000) wraps to 0 and would give a
    // false span.
    if (us < 999999) {
      // For microsecond 0 the span is 4295 - 0 = 4295 words, so a random value of 4294 must land
      // on word 4294, the last that still reads as 0.
      const uint32_t span = FractionForUs(us + 1) - base;
      EXPECT_EQ(RandomizeBelowMicrosecond(base, span - 1), FractionForUs(us + 1) - 1) << us;
    }
  }
}

// A request, and a good server reply to it that each case spoils.
class JudgeReplyTable : public ::testing::Test {
 protected:
  const TNTPGram request_ = MakeRequest(T64(3'000'000'000u, FractionForMs(123)), 0xABCDEF);

  TNTPGram GoodReply() const {
    TNTPGram reply;
    reply.LiVnMode = 0x24;  // LI 0, version 4, mode 4 (server)
    reply.Stratum = 2;
    // Copied without conversion: both grams hold their words in network order, and the originate
    // check needs the very same bits.
    reply.OriginateSeconds = request_.TransmitSeconds;
    reply.OriginateFraction = request_.TransmitFraction;
    reply.ReceiveSeconds = HostToNetwork32(3'000'000'010u);
    reply.ReceiveFraction = HostToNetwork32(FractionForMs(50));
    reply.TransmitSeconds = HostToNetwork32(3'000'000'010u);
    reply.TransmitFraction = HostToNetwork32(FractionForMs(60));
    return reply;
  }
};

// The rows together fix the order of the checks: kiss, leap alarm, zero transmit, bad stratum,
// wrong mode, origin mismatch. Moving a check changes the verdict of replies that fail two of
// them.
TEST_F(JudgeReplyTable, EachReplyGetsTheVerdictOfTheFirstCheckItFails) {
  struct Case {
    const char* name;
    // A plain function pointer is enough because the lambdas capture nothing; each one alters only
    // the reply it is handed.
    void (*spoil)(TNTPGram&);
    bool validate_stratum;
    TReplyVerdict verdict;
  };
  const Case cases[] = {
      {"good reply, version 4", [](TNTPGram&) {}, true, TReplyVerdict::Usable},
      {"version 3 server", [](TNTPGram& r) { r.LiVnMode = 0x1C; }, true, TReplyVerdict::Usable},
      {"broadcast mode", [](TNTPGram& r) { r.LiVnMode = 0x25; }, true, TReplyVerdict::Usable},
      {"leap warning, not alarm", [](TNTPGram& r) { r.LiVnMode = 0x64; }, true, TReplyVerdict::Usable},
      {"fields nobody reads",
       [](TNTPGram& r) {
         r.Poll = 0xFF;
         r.Precision = 0x80;
         r.RootDelay = r.RootDispersion = r.ReferenceIdentifier = 0xFFFFFFFF;
         // A zero receive time does not spoil a reply; only the transmit time is checked for zero,
         // and only when both of its words are zero.
         r.ReferenceSeconds = r.ReceiveSeconds = r.ReceiveFraction = 0;
       },
       true, TReplyVerdict::Usable},
      {"leap alarm", [](TNTPGram& r) { r.LiVnMode = 0xE4; }, true, TReplyVerdict::LeapAlarm},
      {"zero transmit",
       [](TNTPGram& r) { r.TransmitSeconds = r.TransmitFraction = 0; }, true, TReplyVerdict::ZeroTransmit},
      {"transmit seconds zero, fraction not",
       [](TNTPGram& r) { r.TransmitSeconds = 0; }, true, TReplyVerdict::Usable},
      {"transmit fraction zero, seconds not",
       [](TNTPGram& r) { r.TransmitFraction = 0; }, true, TReplyVerdict::Usable},
      {"stratum 0: a kiss", [](TNTPGram& r) { r.Stratum = 0; }, true, TReplyVerdict::KissOfDeath},
      {"a kiss as servers send it: leap alarm, no transmit time",
       [](TNTPGram& r) {
         // This reply would also fail as a leap alarm and as zero transmit, so the kiss has to be
         // recognized before either of them.
         r.Stratum = 0;
         r.LiVnMode = 0xE4;
         r.TransmitSeconds = r.TransmitFraction = 0;
       },
       true, TReplyVerdict::KissOfDeath},
      {"stratum 0 not answering our request: no kiss",
       [](TNTPGram& r) {
         r.Stratum = 0;
         // Stratum 0 counts as a kiss only if the originate time matches. Here it does not, and
         // the stratum check, which comes before the origin check, names the verdict.
         r.OriginateSeconds ^= 1;
       },
       true, TReplyVerdict::BadStratum},
      {"stratum 16", [](TNTPGram& r) { r.Stratum = 16; }, true, TReplyVerdict::BadStratum},
      {"stratum 255", [](TNTPGram& r) { r.Stratum = 255; }, true, TReplyVerdict::BadStratum},
      {"stratum 1", [](TNTPGram& r) { r.Stratum = 1; }, true, TReplyVerdict::Usable},
      {"stratum 15", [](TNTPGram& r) { r.Stratum = 15; }, true, TReplyVerdict::Usable},
      {"stratum 0, not validated", [](TNTPGram& r) { r.Stratum = 0; }, false, TReplyVerdict::Usable},
      {"stratum 16, not validated", [](TNTPGram& r) { r.Stratum = 16; }, false, TReplyVerdict::Usable},
      {"stratum 255, not validated", [](TNTPGram& r) { r.Stratum = 255; }, false, TReplyVerdict::Usable},
      {"client request echoed", [](TNTPGram& r) { r.LiVnMode = 0x1B; }, true, TReplyVerdict::WrongMode},
      {"symmetric active", [](TNTPGram& r) { r.LiVnMode = 0x21; }, true, TReplyVerdict::WrongMode},
      {"reserved mode 0", [](TNTPGram& r) { r.LiVnMode = 0x20; }, true, TReplyVerdict::WrongMode},
      {"control message", [](TNTPGram& r) { r.LiVnMode = 0x26; }, true, TReplyVerdict::WrongMode},
      {"originate seconds not ours",
       [](TNTPGram& r) { r.OriginateSeconds ^= 1; }, true, TReplyVerdict::OriginMismatch},
      {"originate random bits not ours",
       [](TNTPGram& r) { r.OriginateFraction ^= HostToNetwork32(1); }, true, TReplyVerdict::OriginMismatch},
      {"no originate at all",
       [](TNTPGram& r) { r.OriginateSeconds = r.OriginateFraction = 0; }, true, TReplyVerdict::OriginMismatch},
      // Where two checks fail, the earlier one names the verdict.
      {"leap alarm before zero transmit",
       [](TNTPGram& r) {
         r.LiVnMode = 0xE4;
         r.TransmitSeconds = r.TransmitFraction = 0;
       },
       true, TReplyVerdict::LeapAlarm},
      {"zero transmit before bad stratum",
       [](TNTPGram& r) {
         r.TransmitSeconds = r.TransmitFraction = 0;
         r.Stratum = 16;
       },
       true, TReplyVerdict::ZeroTransmit},
      {"bad stratum before wrong mode",
       [](TNTPGram& r) {
         r.Stratum = 16;
         r.LiVnMode = 0x1B;
       },
       true, TReplyVerdict::BadStratum},
      {"wrong mode before origin mismatch",
       [](TNTPGram& r) {
         r.LiVnMode = 0x21;
         r.OriginateSeconds = 0;
       },
       true, TReplyVerdict::WrongMode},
      {"everything wrong: leap alarm first",
       [](TNTPGram& r) {
         // Clearing the gram also clears the originate time, so its stratum 0 is no kiss. 0xC3
         // then sets leap indicator 3 with client mode, and the leap alarm is the first check to
         // fail.
         r = TNTPGram {};
         r.LiVnMode = 0xC3;
       },
       true, TReplyVerdict::LeapAlarm},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case spoils a fresh copy, so no change carries over into the next row.
    TNTPGram reply = GoodReply();
    c.spoil(reply);
    EXPECT_EQ(JudgeReply(reply, request_, c.validate_stratum), c.verdict);
  }
}

TEST_F(JudgeReplyTable, TheNonceIsTheRequestsTransmitWords) {
  const TNTPGram reply = GoodReply();
  EXPECT_EQ(JudgeReply(reply, request_, true), TReplyVerdict::Usable);
  // The same reply answers no other request, not even one of the same millisecond.
  const TNTPGram other_request = MakeRequest(T64(3'000'000'000u, FractionForMs(123)), 0x123456);
  // The two requests share their seconds and millisecond and differ only in the random bits, so
  // those bits alone must cause the mismatch.
  EXPECT_EQ(JudgeReply(reply, other_request, true), TReplyVerdict::OriginMismatch);
}

// The floor: no reply sent before this program's build is usable, compared
// across the era wrap; a floor of 0 lets every time pass.
TEST_F(JudgeReplyTable, AReplySentBeforeTheFloorIsUnusable) {
  const TNTPGram reply = GoodReply();  // sent at 3'000'000'010.060 NTP seconds
  struct Case {
    const char* name;
    // Zero has to mean "no floor" rather than a time: compared across the era wrap, time 0 would
    // lie 1294967286 s after this reply and reject it.
    TNtpTime64 floor;
    TReplyVerdict verdict;
  };
  // A reply sent exactly at the floor passes. The last row's floor, 5 s into the next era, is a
  // smaller number than the reply's time but about 41 years later.
  const Case cases[] = {
      {"no floor", 0, TReplyVerdict::Usable},
      {"floor a second before", T64(3'000'000'009u, 0), TReplyVerdict::Usable},
      {"floor at the very fraction", T64(3'000'000'010u, FractionForMs(60)), TReplyVerdict::Usable},
      {"floor a millisecond after", T64(3'000'000'010u, FractionForMs(61)), TReplyVerdict::BeforeFloor},
      {"floor 26 years after", T64(3'820'000'000u, 0), TReplyVerdict::BeforeFloor},
      // A floor in the next era (after 2036) lies after a reply of this one.
      {"floor after the era wrap", T64(5u, 0), TReplyVerdict::BeforeFloor},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(JudgeReply(reply, request_, true, c.floor), c.verdict) << c.name;
  }
  // Any other failure comes first: the floor is the last check.
  TNTPGram kiss = reply;
  // With stratum 0 and a floor 26 years later the reply fails twice, and the kiss must win.
  kiss.Stratum = 0;
  EXPECT_EQ(JudgeReply(kiss, request_, true, T64(3'820'000'000u, 0)), TReplyVerdict::KissOfDeath);
  EXPECT_EQ(DescribeVerdict(TReplyVerdict::BeforeFloor), "sent before this program was built");
}

TEST(KissCode, TheReferenceIdentifierAsFourCharacters) {
  TNTPGram kiss;
  kiss.ReferenceIdentifier = WordFromBytes('R', 'A', 'T', 'E');
  EXPECT_EQ(KissCode(kiss), "RATE");
  // Bytes that are not printable ASCII, here 0 and 0x80, each become a question mark, so the code
  // keeps its length of four.
  kiss.ReferenceIdentifier = WordFromBytes('D', 0, 0x80, 'Y');
  EXPECT_EQ(KissCode(kiss), "D??Y");
}

// The same formulas on 64-bit timestamps: differences exact below the
// microsecond, and across the 2036 era change.
TEST(ComputePreciseOffsetAndDelay, ExactDifferencesAcrossTheEraChange) {
  // This is 4295 words, slightly more than a true microsecond. Over the 500 used below the excess
  // adds up to about 4 ns, inside the 1e-8 tolerance.
  const uint32_t us = FractionForUs(1);  // one microsecond
  struct Case {
    const char* name;
    TPreciseTimestamps t;
    double offset, delay;
  };
  // The times stand in the order originate, receive, transmit, destination. In the last row the
  // server's clock is 1.0005 s past the originate time and 0.0005 s past the destination time; the
  // offset is their mean, 0.5005, and the delay is the full second between the client's two times.
  const Case cases[] = {
      {"a 3 us round trip, clocks agree", {T64(100, 0), T64(100, us), T64(100, 2 * us), T64(100, 3 * us)}, 0.0, 2e-6},
      {"server 1 s ahead, 40 us each way",
       {T64(100, 0), T64(101, 40 * us), T64(101, 40 * us), T64(100, 80 * us)}, 1.0, 80e-6},
      {"request before the era change, reply after",
       {T64(0xFFFFFFFF, 0), T64(0, 500 * us), T64(0, 500 * us), T64(0, 0)}, 0.5 + 500e-6, 1.0},
  };
  for (const Case& c : cases) {
    const TPreciseOffsetAndDelay r = ComputePreciseOffsetAndDelay(c.t);
    // Within the rounding of the whole microseconds written above.
    EXPECT_NEAR(r.OffsetSeconds, c.offset, 1e-8) << c.name;
    EXPECT_NEAR(r.DelaySeconds, c.delay, 1e-8) << c.name;
  }
}

// Offset and delay of exchanges whose four times are given in seconds after noon.
TEST(ComputeOffsetAndDelay, FourTimestampsTable) {
  struct Case {
    const char* name;
    double originate, receive, transmit, destination;
    double offset, delay;
  };
  // First row: the offset is ((10.050 - 0) + (10.060 - 0.100)) / 2 = 10.005, and the delay is
  // 0.100 less the 0.010 hold, 0.090. In the asymmetric row, 9 ms out and 1 ms back leave half
  // their difference, 4 ms, as a false offset.
  const Case cases[] = {
      {"server 10 s ahead, 10 ms hold", 0, 10.050, 10.060, 0.100, 10.005, 0.090},
      {"no hold: the delay is the whole round trip", 0, 5.000, 5.000, 0.200, 4.900, 0.200},
      {"clocks agree, symmetric path", 0, 0.005, 0.006, 0.011, 0.0, 0.010},
      {"server 30 s behind", 0, -29.990, -29.989, 0.020, -29.9995, 0.019},
      {"asymmetric path shows as offset", 0, 0.009, 0.009, 0.010, 0.004, 0.010},
      {"nothing moved", 0, 0, 0, 0, 0, 0},
  };
  constexpr TLocalDateTime kNoon = 46188.5;  // 2026-06-15 12:00
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TOffsetAndDelay result = ComputeOffsetAndDelay({kNoon + c.originate / kDay, kNoon + c.receive / kDay,
                                                          kNoon + c.transmit / kDay, kNoon + c.destination / kDay});
    // Doubles near 46188.5 days are about 0.6 microseconds apart, so the day-based results cannot
    // be held to the 1e-8 of the 64-bit version.
    EXPECT_NEAR(result.ClockOffset * kDay, c.offset, 1e-6);
    EXPECT_NEAR(result.RoundTripDelay * kDay, c.delay, 1e-6);
  }
}

}  // namespace
}  // namespace horalink
