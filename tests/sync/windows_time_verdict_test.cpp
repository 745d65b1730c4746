// Whether Windows' time service also sets the clock, from what the service
// manager and its parameters show, and what the user is told.
#include <gtest/gtest.h>

#include "sync/windows_time_verdict.h"

namespace horalink::sync {
namespace {

using platform::TServiceStart;
using platform::TWindowsTimeState;

TWindowsTimeState Installed(TServiceStart start, std::optional<std::string> type, bool running = false,
                            bool trigger = false) {
  TWindowsTimeState state;
  state.Installed = true;
  state.Start = start;
  state.Type = std::move(type);
  state.Running = running;
  state.TriggerStart = trigger;
  return state;
}

TEST(WindowsTimeVerdictTest, EachTypeAndStartGivesItsVerdict) {
  struct TCase {
    const char* name;
    TWindowsTimeState state;
    TWindowsTimeVerdict expected;
  };
  const TCase cases[] = {
      {"not installed", TWindowsTimeState{}, TWindowsTimeVerdict::Absent},
      {"NTP, running", Installed(TServiceStart::Automatic, "NTP", true), TWindowsTimeVerdict::Syncs},
      {"AllSync", Installed(TServiceStart::Automatic, "AllSync", true), TWindowsTimeVerdict::Syncs},
      {"NT5DS", Installed(TServiceStart::Automatic, "NT5DS", true), TWindowsTimeVerdict::Domain},
      {"NoSync", Installed(TServiceStart::Automatic, "NoSync", true), TWindowsTimeVerdict::Idle},
      {"nosync in other case", Installed(TServiceStart::Manual, "nosync"), TWindowsTimeVerdict::Idle},
      {"disabled, NTP", Installed(TServiceStart::Disabled, "NTP"), TWindowsTimeVerdict::Idle},
      {"disabled, NT5DS", Installed(TServiceStart::Disabled, "NT5DS"), TWindowsTimeVerdict::Idle},
      {"stopped, manual: the weekly task starts it", Installed(TServiceStart::Manual, "NTP"),
       TWindowsTimeVerdict::Syncs},
      {"trigger start, stopped", Installed(TServiceStart::Manual, "NTP", false, true), TWindowsTimeVerdict::Syncs},
      {"Type absent: its default syncs", Installed(TServiceStart::Manual, std::nullopt), TWindowsTimeVerdict::Syncs},
      {"Type unknown", Installed(TServiceStart::Automatic, "Something"), TWindowsTimeVerdict::Syncs},
  };
  for (const TCase& c : cases) {
    EXPECT_EQ(JudgeWindowsTime(c.state), c.expected) << c.name;
  }
}

TEST(WindowsTimeVerdictTest, OnlyASyncingServiceIsTold) {
  EXPECT_EQ(WindowsTimeNotice(TWindowsTimeVerdict::Absent), "");
  EXPECT_EQ(WindowsTimeNotice(TWindowsTimeVerdict::Idle), "");
  const std::string syncs = WindowsTimeNotice(TWindowsTimeVerdict::Syncs);
  EXPECT_NE(syncs.find("Служба времени Windows тоже синхронизирует"), std::string::npos);
  EXPECT_NE(syncs.find("W32TIME=nosync"), std::string::npos);
  const std::string domain = WindowsTimeNotice(TWindowsTimeVerdict::Domain);
  EXPECT_NE(domain.find("домен"), std::string::npos);
  EXPECT_EQ(domain.find("W32TIME=nosync"), std::string::npos) << "a domain member is not told to hand time over";
}

}  // namespace
}  // namespace horalink::sync
