// The real clock services, read only: nothing here sets the clock.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <string>

#include "platform/system_services.h"

#ifdef _WIN32
#include <windows.h>

#include <vector>
#endif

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

TEST(SystemClock, PrivilegeSequenceRunsWithoutSettingTheClock) {
  auto clock = CreateSystemClock();
  EXPECT_TRUE(clock->IsNtFamily());
  ASSERT_TRUE(clock->OpenProcessToken());
  clock->LookupSystemTimePrivilege();
  EXPECT_TRUE(clock->EnableSystemTimePrivilege());
  clock->RestorePrivileges();
  clock->CloseToken();
}

// Whether the system-time privilege is enabled in this process's token now.
bool SystemTimePrivilegeEnabled() {
  HANDLE token = nullptr;
  if (!::OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return false;
  LUID luid {};
  LookupPrivilegeValueA(nullptr, "SeSystemtimePrivilege", &luid);
  DWORD size = 0;
  GetTokenInformation(token, TokenPrivileges, nullptr, 0, &size);
  std::vector<BYTE> buffer(size);
  bool enabled = false;
  if (GetTokenInformation(token, TokenPrivileges, buffer.data(), size, &size)) {
    const auto* privileges = reinterpret_cast<const TOKEN_PRIVILEGES*>(buffer.data());
    for (DWORD i = 0; i < privileges->PrivilegeCount; ++i) {
      const LUID_AND_ATTRIBUTES& p = privileges->Privileges[i];
      if (p.Luid.LowPart == luid.LowPart && p.Luid.HighPart == luid.HighPart) {
        enabled = (p.Attributes & SE_PRIVILEGE_ENABLED) != 0;
      }
    }
  }
  CloseHandle(token);
  return enabled;
}

// The test runs with the privilege (a process that lacks it is the
// time_privilege tools' test); asking leaves the token as it was, enabled or not.
TEST(SystemClock, CanEnableThePrivilegeAndAskingLeavesTheTokenAsItWas) {
  auto clock = CreateSystemClock();
  const bool before = SystemTimePrivilegeEnabled();
  EXPECT_TRUE(clock->CanEnableSystemTimePrivilege());
  EXPECT_EQ(SystemTimePrivilegeEnabled(), before);
  ASSERT_TRUE(clock->OpenProcessToken());
  clock->LookupSystemTimePrivilege();
  ASSERT_TRUE(clock->EnableSystemTimePrivilege());
  ASSERT_TRUE(SystemTimePrivilegeEnabled());
  EXPECT_TRUE(clock->CanEnableSystemTimePrivilege());
  EXPECT_TRUE(SystemTimePrivilegeEnabled());
  clock->RestorePrivileges();
  clock->CloseToken();
  EXPECT_EQ(SystemTimePrivilegeEnabled(), before);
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

// Nothing to delegate here: the probe says the privilege is no obstacle.
TEST(SystemClock, NoAccessTokensHere) {
  auto clock = CreateSystemClock();
  EXPECT_FALSE(clock->IsNtFamily());
  EXPECT_TRUE(clock->CanEnableSystemTimePrivilege());
  EXPECT_EQ(clock->SystemErrorText(1), "Operation not permitted");
}

#endif

}  // namespace
}  // namespace horalink::platform
