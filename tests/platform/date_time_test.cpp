// Day counts and calendar fields.
#include <gtest/gtest.h>

#include "platform/date_time.h"
#include "platform/exception.h"

namespace horalink {
namespace {

// Checks the conversion between calendar fields and a day count held as a double, where whole days
// run from 30 December 1899 and the fraction is the time of day. One table of known dates is used
// in both directions, then decoding is tried between milliseconds. The last test stands apart and
// covers trimming system error texts.
TEST(DateTime, EncodeAndDecodeKnownDates) {
  struct Case {
    // Year, month, weekday (Sunday is 0), then day: {2026, 6, 1, 15, 12} is Monday 15 June at
    // noon, 46188.5.
    TSystemTime fields;
    TLocalDateTime value;
  };
  const Case cases[] = {
      {{1899, 12, 6, 30, 0, 0, 0, 0}, 0.0},
      {{1900, 1, 1, 1, 0, 0, 0, 0}, 2.0},
      {{1900, 1, 2, 2, 3, 0, 0, 0}, 3.125},
      {{2000, 2, 2, 29, 18, 0, 0, 0}, 36585.75},
      {{2026, 6, 1, 15, 12, 0, 0, 0}, 46188.5},
      {{2036, 2, 4, 7, 0, 0, 0, 0}, 49712.0},
  };
  for (const Case& c : cases) {
    EXPECT_DOUBLE_EQ(EncodeDateTime(c.fields), c.value) << c.value;
    EXPECT_EQ(DecodeDateTime(c.value), c.fields) << c.value;
  }
}

TEST(DateTime, DecodeRoundsToTheNearestMillisecond) {
  const double ms = 1.0 / 86400000.0;
  EXPECT_EQ(DecodeDateTime(46188.5 + 0.4 * ms).Milliseconds, 0);
  EXPECT_EQ(DecodeDateTime(46188.5 + 0.6 * ms).Milliseconds, 1);
  // Just before midnight rounds into the next day, weekday included.
  EXPECT_EQ(DecodeDateTime(46189.0 - 0.3 * ms), (TSystemTime {2026, 6, 2, 16, 0, 0, 0, 0}));
  // Every millisecond of a second survives encode and decode.
  for (uint16_t m = 0; m < 1000; ++m) {
    // The last second of a day, so 999 ms must not spill into the 18th.
    const TSystemTime f {2026, 12, 4, 17, 23, 59, 59, m};
    ASSERT_EQ(DecodeDateTime(EncodeDateTime(f)), f) << m;
  }
}

TEST(TrimSystemMessage, DropsTrailingBlanksControlsAndFullStops) {
  EXPECT_EQ(TrimSystemMessage("Access is denied.\r\n"), "Access is denied");
  EXPECT_EQ(TrimSystemMessage("Отказано в доступе. . \t"), "Отказано в доступе");
  EXPECT_EQ(TrimSystemMessage("v1.0 ok"), "v1.0 ok");
  EXPECT_EQ(TrimSystemMessage("..."), "");
}

}  // namespace
}  // namespace horalink
