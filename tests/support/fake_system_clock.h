// A scripted stand-in for the system clock: readings, time zone and the
// privilege sequence are set by the test, and every call is recorded.
#pragma once

#include <deque>
#include <string>
#include <vector>

#include "platform/system_clock.h"

namespace horalink::testing {

// Both the clock and the right to set it, so one object records the whole
// sequence of a clock set.
class FakeSystemClock final : public platform::ISystemClock, public platform::IClockPrivilege {
 public:
  // Readings handed out in order; when none are left, Now.
  std::deque<TLocalDateTime> Readings;
  TLocalDateTime Now = 46000.5;  // 2025-12-09 12:00
  platform::TTimeZoneReading TimeZone;

  bool NtFamily = true;
  bool TokenOpens = true;
  bool PrivilegeEnables = true;
  bool SetSucceeds = true;
  // The answer of CanEnableSystemTimePrivilege, and how often it was asked
  // (kept apart from Calls, which holds the sequence that sets the clock).
  bool PrivilegeCanBeEnabled = true;
  int PrivilegeProbes = 0;

  // Names of the privilege and setting calls, in order.
  std::vector<std::string> Calls;
  std::vector<TSystemTime> TimesSet;

  TLocalDateTime ReadLocalTime() override;
  // The next reading (as ReadLocalTime takes it) in UTC by the time zone's
  // bias, so an exchange's precise stamps follow the scripted readings.
  platform::TUtcTicks ReadPreciseUtc() override;
  // The instant is reached at once; no reading is taken.
  platform::TUtcTicks WaitForPreciseUtc(platform::TUtcTicks at) override { return at; }
  platform::TTimeZoneReading ReadTimeZone() override { return TimeZone; }
  std::string SystemErrorText(uint32_t code) override { return "System error text " + std::to_string(code); }
  bool IsNtFamily() override { return NtFamily; }
  bool OpenProcessToken() override;
  void LookupSystemTimePrivilege() override { Calls.push_back("Lookup"); }
  bool EnableSystemTimePrivilege() override;
  void RestorePrivileges() override { Calls.push_back("Restore"); }
  void CloseToken() override { Calls.push_back("Close"); }
  bool CanEnableSystemTimePrivilege() override {
    ++PrivilegeProbes;
    return PrivilegeCanBeEnabled;
  }
  bool SetLocalTime(const TSystemTime& fields) override;
};

}  // namespace horalink::testing
