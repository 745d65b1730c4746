// A scripted stand-in for the system clock.
#include "support/fake_system_clock.h"

#include <cmath>

namespace horalink::testing {

TLocalDateTime FakeSystemClock::ReadLocalTime() {
  if (Readings.empty()) return Now;
  const TLocalDateTime value = Readings.front();
  Readings.pop_front();
  return value;
}

platform::TUtcTicks FakeSystemClock::ReadPreciseUtc() {
  int32_t bias_minutes = TimeZone.Bias;
  if (TimeZone.State == platform::kTimeZoneIdStandard) bias_minutes += TimeZone.StandardBias;
  if (TimeZone.State == platform::kTimeZoneIdDaylight) bias_minutes += TimeZone.DaylightBias;
  constexpr double kDaysFrom1601 = 109205.0;  // 1601-01-01 to 1899-12-30
  constexpr double kTicksPerDay = 864000000000.0;
  const double utc_days = ReadLocalTime() + bias_minutes / 1440.0 + kDaysFrom1601;
  // Whole days and the time of day apart, each exact, and the readings
  // (whole milliseconds) taken to the microsecond.
  const double whole_days = std::floor(utc_days);
  const auto day_ticks = static_cast<platform::TUtcTicks>(whole_days) * static_cast<platform::TUtcTicks>(kTicksPerDay);
  return day_ticks + std::llround((utc_days - whole_days) * kTicksPerDay / 10.0) * 10;
}

bool FakeSystemClock::OpenProcessToken() {
  Calls.push_back("Open");
  return TokenOpens;
}

bool FakeSystemClock::EnableSystemTimePrivilege() {
  Calls.push_back("Enable");
  return PrivilegeEnables;
}

bool FakeSystemClock::SetLocalTime(const TSystemTime& fields) {
  Calls.push_back("Set");
  if (!SetSucceeds) return false;
  TimesSet.push_back(fields);
  return true;
}

}  // namespace horalink::testing
