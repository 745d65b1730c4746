// A scripted stand-in for the system clock.
#include "support/fake_system_clock.h"

namespace horalink::testing {

TLocalDateTime FakeSystemClock::ReadLocalTime() {
  if (Readings.empty()) return Now;
  const TLocalDateTime value = Readings.front();
  Readings.pop_front();
  return value;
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
