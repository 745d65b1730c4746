// The real clock services, read only: nothing here sets the clock.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <string>

#include "platform/system_services.h"

namespace horalink::platform {
namespace {

// UTC now by the C++ library, as a day count.
double LibraryUtcNow() {
  const std::time_t t = std::time(nullptr);
  std::tm utc {};
#ifdef _WIN32
  gmtime_s(&utc, &t);
#else
  gmtime_r(&t, &utc);
#endif
  const TSystemTime f {static_cast<uint16_t>(utc.tm_year + 1900), static_cast<uint16_t>(utc.tm_mon + 1), 0,
                       static_cast<uint16_t>(utc.tm_mday), static_cast<uint16_t>(utc.tm_hour),
                       static_cast<uint16_t>(utc.tm_min), static_cast<uint16_t>(utc.tm_sec), 0};
  return EncodeDateTime(f);
}

// The local time is UTC less the bias of the zone's state now.
TEST(SystemClock, ReadsTheLocalTimeOfTheZone) {
  auto clock = CreateSystemClock();
  const TTimeZoneReading zone = clock->ReadTimeZone();
  int32_t bias = zone.Bias;
  if (zone.State == kTimeZoneIdStandard) bias += zone.StandardBias;
  if (zone.State == kTimeZoneIdDaylight) bias += zone.DaylightBias;
  const double expected = LibraryUtcNow() - bias / 1440.0;
  const double difference_s = (clock->ReadLocalTime() - expected) * 86400.0;
  EXPECT_GT(difference_s, -2.0);
  EXPECT_LT(difference_s, 2.0);
}

// The C++ library's UTC now as 100-ns ticks since 1601.
TUtcTicks LibraryUtcTicks() {
  constexpr int64_t kTicksFrom1601To1970 = 116444736000000000;
  const auto since_1970 = std::chrono::system_clock::now().time_since_epoch();
  return kTicksFrom1601To1970 + std::chrono::duration_cast<std::chrono::nanoseconds>(since_1970).count() / 100;
}

// The precise reading counts UTC in 100-ns ticks from 1601, the library's
// clock read on either side of it (a coarse library clock steps every
// 15.6 ms on Windows, hence the margin; a local time or another epoch would
// be hours or centuries off).
TEST(SystemClock, PreciseReadingIsUtcTicksSince1601) {
  auto clock = CreateSystemClock();
  constexpr int64_t kMargin = 50 * kTicksPerSecond / 1000;
  const TUtcTicks before = LibraryUtcTicks();
  const TUtcTicks precise = clock->ReadPreciseUtc();
  const TUtcTicks after = LibraryUtcTicks();
  EXPECT_GE(precise, before - kMargin);
  EXPECT_LE(precise, after + kMargin);
}

// The reading steps by less than a millisecond, so an exchange can be timed
// finer than that: among successive readings that differ, at least one pair
// is under 1 ms apart, and none goes backwards. Many tries, so a thread
// preempted between two readings on a busy machine cannot fail it; a clock
// that moves in whole timer ticks (15.6 ms) or whole milliseconds always would.
TEST(SystemClock, PreciseReadingStepsFinerThanAMillisecond) {
  auto clock = CreateSystemClock();
  constexpr int64_t kMillisecond = kTicksPerSecond / 1000;
  int64_t smallest_step = INT64_MAX;
  for (int attempt = 0; attempt < 1000 && smallest_step >= kMillisecond; ++attempt) {
    const TUtcTicks first = clock->ReadPreciseUtc();
    TUtcTicks next = clock->ReadPreciseUtc();
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::milliseconds(100);
    while (next == first && std::chrono::steady_clock::now() < give_up) next = clock->ReadPreciseUtc();
    ASSERT_GE(next, first) << "the reading went backwards";
    if (next != first) smallest_step = std::min(smallest_step, next - first);
  }
  EXPECT_LT(smallest_step, kMillisecond) << "smallest step seen, in 100-ns ticks: " << smallest_step;
}

#ifdef _WIN32

// Wine takes the zone from TZ, which the test runner fixes.
TEST(SystemClock, TimeZoneOfMoscowHasNoDaylightSaving) {
  const char* tz = std::getenv("TZ");
  ASSERT_NE(tz, nullptr);
  ASSERT_EQ(std::string(tz), "Europe/Moscow");
  auto clock = CreateSystemClock();
  const TTimeZoneReading r = clock->ReadTimeZone();
  EXPECT_EQ(r.State, kTimeZoneIdUnknown);
  EXPECT_EQ(r.Bias, -180);
}

TEST(SystemClock, ErrorTextComesFromTheSystemTrimmed) {
  auto clock = CreateSystemClock();
  const std::string text = clock->SystemErrorText(5);  // ERROR_ACCESS_DENIED
  EXPECT_FALSE(text.empty());
  EXPECT_NE(text.back(), '.');
  EXPECT_NE(text.back(), '\n');
}

#else

class ScopedTimeZone {
 public:
  explicit ScopedTimeZone(const char* zone) {
    if (const char* old = std::getenv("TZ")) old_ = old;
    setenv("TZ", zone, 1);
    tzset();
  }
  ~ScopedTimeZone() {
    if (old_.empty()) {
      unsetenv("TZ");
    } else {
      setenv("TZ", old_.c_str(), 1);
    }
    tzset();
  }

 private:
  std::string old_;
};

TEST(SystemClock, TimeZoneStatesFromTheZoneRules) {
  auto clock = CreateSystemClock();
  {
    ScopedTimeZone zone("UTC");
    const TTimeZoneReading r = clock->ReadTimeZone();
    EXPECT_EQ(r.State, kTimeZoneIdUnknown);
    EXPECT_EQ(r.Bias, 0);
  }
  {
    ScopedTimeZone zone("Europe/Moscow");
    const TTimeZoneReading r = clock->ReadTimeZone();
    EXPECT_EQ(r.State, kTimeZoneIdUnknown);
    EXPECT_EQ(r.Bias, -180);
  }
  for (const char* name : {"America/New_York", "Australia/Sydney"}) {
    ScopedTimeZone zone(name);
    const TTimeZoneReading r = clock->ReadTimeZone();
    ASSERT_TRUE(r.State == kTimeZoneIdStandard || r.State == kTimeZoneIdDaylight) << name;
    EXPECT_EQ(r.DaylightBias, -60) << name;
    // Whatever the season, the chosen bias is the zone's offset now.
    const std::time_t now = std::time(nullptr);
    std::tm local {};
    localtime_r(&now, &local);
    const int32_t bias = r.Bias + (r.State == kTimeZoneIdDaylight ? r.DaylightBias : r.StandardBias);
    EXPECT_EQ(bias, -local.tm_gmtoff / 60) << name;
    EXPECT_EQ(r.State == kTimeZoneIdDaylight, local.tm_isdst > 0) << name;
  }
}

TEST(SystemClock, ErrorTextComesFromTheSystem) {
  auto clock = CreateSystemClock();
  EXPECT_EQ(clock->SystemErrorText(1), "Operation not permitted");
}

#endif

}  // namespace
}  // namespace horalink::platform
