// Conversions between local day counts and NTP timestamps.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/exception.h"
#include "sntp/ntp_timestamp.h"
#include "support/fake_system_clock.h"

namespace horalink {
namespace {

using platform::TTimeZoneReading;
using testing::FakeSystemClock;

// The offset is what must be added to local time to get UTC, so zones east of Greenwich are
// negative.
TEST(UtcOffset, BiasFollowsTheTimeZoneState) {
  struct Case {
    TTimeZoneReading zone;
    double expected_days;
  };
  // The minutes are the base bias, then the standard and daylight extras, and the sum is divided
  // by 1440. Standard time gives 300 + 15 = 315, and daylight gives -120 - 60 = -180, or -0.125
  // days. The 999 values show that the unknown state uses the base bias alone.
  const Case cases[] = {
      {{platform::kTimeZoneIdUnknown, -180, 999, 999, 0}, -0.125},
      {{platform::kTimeZoneIdStandard, 300, 0, -60, 0}, 300.0 / 1440.0},
      {{platform::kTimeZoneIdStandard, 300, 15, -60, 0}, 315.0 / 1440.0},
      {{platform::kTimeZoneIdDaylight, -120, 0, -60, 0}, -0.125},
  };
  for (const Case& c : cases) {
    FakeSystemClock clock;
    clock.TimeZone = c.zone;
    EXPECT_DOUBLE_EQ(UtcOffsetInDays(clock), c.expected_days) << "state " << c.zone.State;
  }
}

TEST(UtcOffset, UnknownStateRaisesTheSystemText) {
  FakeSystemClock clock;
  // The last field is the system error code, and 87 must reappear in the message.
  clock.TimeZone = {platform::kTimeZoneIdInvalid, 0, 0, 0, 87};
  try {
    UtcOffsetInDays(clock);
    FAIL() << "no exception";
  } catch (const EIdException& e) {
    EXPECT_EQ(e.Message(), "System error text 87");
  }
  // A state of 3 is refused as well. Both conversion directions let the exception through and
  // don't carry on with a zero offset.
  clock.TimeZone.State = 3;
  EXPECT_THROW(LocalTimeToNtpTimestamp(46000.0, clock), EIdException);
  EXPECT_THROW(NtpTimestampToLocalTime(1, 2, clock), EIdException);
}

// Day counts whose seconds since 1900 (UTC) are exactly s, with offset 0.
TLocalDateTime AtNtpSeconds(double s) { return s / 86400.0 + 2.0; }

// Day 2.0 is 1900-01-01, where NTP seconds start, so 3.0 is 86400 seconds.
TEST(LocalTimeToNtp, WholeSecondsAndFraction) {
  struct Case {
    TLocalDateTime value;
    uint32_t seconds;
    uint32_t fraction;
  };
  const Case cases[] = {
      {2.0, 0, 0},
      {3.0, 86400, 0},
      {AtNtpSeconds(86400.5), 86400, 0x80000000u},  // 0.5 x 4294967297 truncates
      // Whole seconds wrap modulo 2^32 into the next era, second for second.
      {AtNtpSeconds(4294967295.0), 4294967295u, 0},
      {AtNtpSeconds(4294967296.0), 0, 0},
      {AtNtpSeconds(4294967297.0), 1, 0},
      {AtNtpSeconds(4294967298.0), 2, 0},
      {AtNtpSeconds(4294967300.0), 4, 0},
  };
  for (const Case& c : cases) {
    FakeSystemClock clock;
    const TNtpTimestamp ts = LocalTimeToNtpTimestamp(c.value, clock);
    EXPECT_EQ(ts.Seconds, c.seconds) << c.value;
    EXPECT_EQ(ts.Fraction, c.fraction) << c.value;
  }
}

// The offset is added on the way to NTP: 3.125 - 0.125 = 3.0, which is one day after the epoch.
TEST(LocalTimeToNtp, AppliesTheZoneOffset) {
  FakeSystemClock clock;
  clock.TimeZone = {platform::kTimeZoneIdUnknown, -180, 0, 0, 0};  // UTC+3
  // 1900-01-02 03:00 local is 1900-01-02 00:00 UTC.
  EXPECT_EQ(LocalTimeToNtpTimestamp(3.125, clock), (TNtpTimestamp {86400, 0}));
}

// Day 1.0 is one day too early and gives zero, not a wrapped count. The huge values check that the
// limits apply before the conversion to an integer, which C++ leaves undefined when out of range.
// So 1e300 saturates, though values just past 2^32 seconds wrap.
TEST(LocalTimeToNtp, DatesBeforeTheEpochHoldAtZero) {
  FakeSystemClock clock;
  EXPECT_EQ(LocalTimeToNtpTimestamp(1.0, clock), (TNtpTimestamp {0, 0}));
  EXPECT_EQ(LocalTimeToNtpTimestamp(-1e300, clock), (TNtpTimestamp {0, 0}));
  EXPECT_EQ(LocalTimeToNtpTimestamp(1e300, clock), (TNtpTimestamp {0xFFFFFFFFu, 0xFFFFFFFFu}));
}

// The milliseconds are fraction x 1000 / 4294967297, cut down to a whole number. For 0x80000000
// that is 499.9999999, so half a second reads as 499, and 0x20000000 reads as 124 and not 125.
TEST(NtpToLocalTime, FractionReadsAsWholeMilliseconds) {
  struct Case {
    uint32_t fraction;
    double ms;
  };
  // ceil(1000th of 4294967297) is the first word that reads as 1 ms.
  const uint32_t one_ms = 4294968;
  const Case cases[] = {
      {0, 0}, {0x20000000u, 124}, {0x80000000u, 499}, {0xFFFFFFFFu, 999}, {one_ms - 1, 0}, {one_ms, 1},
  };
  for (const Case& c : cases) {
    FakeSystemClock clock;
    const TLocalDateTime value = NtpTimestampToLocalTime(86400, c.fraction, clock);
    // 86400 seconds is day 3.0, so taking that away leaves only the fraction, here scaled from
    // days to milliseconds.
    EXPECT_NEAR((value - 3.0) * 86400000.0, c.ms, 1e-4) << std::hex << c.fraction;
  }
}

TEST(NtpToLocalTime, SecondsAndZone) {
  FakeSystemClock clock;
  EXPECT_DOUBLE_EQ(NtpTimestampToLocalTime(0, 0, clock), 2.0);
  EXPECT_DOUBLE_EQ(NtpTimestampToLocalTime(4294967295u, 0, clock), 2.0 + 4294967295.0 / 86400.0);
  clock.TimeZone = {platform::kTimeZoneIdUnknown, -180, 0, 0, 0};
  EXPECT_DOUBLE_EQ(NtpTimestampToLocalTime(86400, 0, clock), 3.125);
}

// Both directions cut down and don't round, so a time may come back up to 1 ms early but not late.
// The extra 1e-3 allows for the double itself, whose steps near day 46000 are about 0.0006 ms.
TEST(NtpToLocalTime, RoundTripLosesAtMostOneMillisecond) {
  FakeSystemClock clock;
  for (double ms = 0; ms < 1000; ms += 7) {
    const TLocalDateTime value = 46000.0 + (43200000.0 + ms) / 86400000.0;
    const TNtpTimestamp ts = LocalTimeToNtpTimestamp(value, clock);
    const double back_ms = (NtpTimestampToLocalTime(ts.Seconds, ts.Fraction, clock) - value) * 86400000.0;
    EXPECT_LE(back_ms, 1e-3) << ms;
    EXPECT_GE(back_ms, -1.0 - 1e-3) << ms;
  }
}

// An era is 2^32 seconds, about 49710.27 days. A timestamp of 100 seconds reads as 1900 and is
// moved up one era to sit beside a 2036 reference. The other two checks show that a value already
// near the reference stays exactly as it was, and that one an era too late moves back down.
TEST(NearestEra, MovesFirstEraReadingsNextToTheReference) {
  const double era = kNtpEraDays;
  const TLocalDateTime in_2036 = AtNtpSeconds(4294967296.0 + 100.0);  // just after the wrap
  const TLocalDateTime read_first_era = AtNtpSeconds(100.0);
  EXPECT_NEAR(NearestEra(read_first_era, in_2036), in_2036, 1e-9);
  EXPECT_DOUBLE_EQ(NearestEra(46000.25, 46000.0), 46000.25);
  EXPECT_NEAR(NearestEra(46000.0 + era, 46000.0), 46000.0, 1e-9);
}

}  // namespace
}  // namespace horalink
