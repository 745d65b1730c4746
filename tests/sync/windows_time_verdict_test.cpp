// Whether Windows' time service also sets the clock, from what the service
// manager and its parameters show, and what the user is told.
#include <gtest/gtest.h>

#include "sync/windows_time_verdict.h"

namespace horalink::sync {
namespace {

using platform::TServiceStart;
using platform::TWindowsTimeState;

// Checks the chain from a service state to what the user reads: the state is judged into a
// verdict, the verdict and the server list make the notice, and an event bundles them for the log.
// Installed builds the states, with running and trigger off unless asked for, and the tests then
// fill in NtpServer where it matters. No real service is queried, so each case depends only on the
// fields it sets. The notice texts are matched by fragments, which makes their exact Russian
// wording and punctuation part of the contract.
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

// Disabled outranks the type: NT5DS gives Domain when automatic but Idle when disabled. Being
// stopped does not clear a service, since Manual with NTP still counts as syncing. A missing or
// unknown type also falls on the side of Syncs, so the user is warned rather than left unaware.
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
    // The case name is printed on failure, and EXPECT lets the remaining rows still run.
    EXPECT_EQ(JudgeWindowsTime(c.state), c.expected) << c.name;
  }
}

TEST(WindowsTimeVerdictTest, OnlyASyncingServiceIsTold) {
  EXPECT_EQ(WindowsTimeNotice(TWindowsTimeVerdict::Absent), "");
  // The verdict alone silences the notice; passing a server name does not bring it back.
  EXPECT_EQ(WindowsTimeNotice(TWindowsTimeVerdict::Idle, "time.windows.com"), "");
  const std::string syncs = WindowsTimeNotice(TWindowsTimeVerdict::Syncs);
  // The fragment runs from "компьютера" straight into the full stop and a blank, so even an empty
  // pair of parentheses would break the match.
  EXPECT_NE(syncs.find("Служба времени Windows тоже синхронизирует часы этого компьютера. "), std::string::npos)
      << "no servers, no parentheses: " << syncs;
  EXPECT_NE(syncs.find("W32TIME=nosync"), std::string::npos);
  EXPECT_NE(syncs.find("\"w32tm /config /syncfromflags:NO /update\""), std::string::npos);
  // One server takes the singular "сервер", while the joined list below takes the plural
  // "серверы". Both sit in parentheses before the full stop.
  EXPECT_NE(WindowsTimeNotice(TWindowsTimeVerdict::Syncs, "a.example").find("компьютера (сервер a.example)."),
            std::string::npos);
  EXPECT_NE(WindowsTimeNotice(TWindowsTimeVerdict::Syncs, "a.example, b.example")
                .find("компьютера (серверы a.example, b.example)."),
            std::string::npos);
  const std::string domain = WindowsTimeNotice(TWindowsTimeVerdict::Domain, "a.example");
  EXPECT_NE(domain.find("берет время у домена"), std::string::npos);
  EXPECT_NE(domain.find("Администратор домена"), std::string::npos) << "what the administrator can do";
  // The next two checks want npos: the text must be absent, unlike in the checks above.
  EXPECT_EQ(domain.find("W32TIME=nosync"), std::string::npos) << "a domain member is not told to hand time over";
  EXPECT_EQ(domain.find("a.example"), std::string::npos) << "its servers are not the domain's";
}

// NtpServer holds peers separated by blanks, each with its mode flags after a comma.
TEST(WindowsTimeVerdictTest, ServersAreReadWithoutTheirFlags) {
  // A missing value and an empty one both give an empty list. The two blanks between peers and the
  // one at the end must not produce empty entries, and a peer with flags but no name is dropped.
  // The names are joined with a comma and a blank, the form the notice takes as its server list.
  const std::pair<std::optional<std::string>, std::string> cases[] = {
      {std::nullopt, ""},
      {"", ""},
      {"time.windows.com,0x9", "time.windows.com"},
      {"time.windows.com", "time.windows.com"},
      {"a.example,0x8  b.example,0x1 ", "a.example, b.example"},
      {",0x9", ""},
  };
  for (const auto& [value, servers] : cases) {
    TWindowsTimeState state = Installed(TServiceStart::Manual, "NTP");
    state.NtpServer = value;
    // value_or keeps the failure message printable for the row that has no value.
    EXPECT_EQ(WindowsTimeServers(state), servers) << value.value_or("(missing)");
  }
}

TEST(WindowsTimeVerdictTest, TheEventCarriesTypeServersAndNoticeOnlyWhenThereIsSomethingToTell) {
  // Leaving the type out while setting a server exercises the placeholder and the flag stripping
  // in one event.
  TWindowsTimeState syncing = Installed(TServiceStart::Automatic, std::nullopt);
  syncing.NtpServer = "time.windows.com,0x9";
  const std::optional<platform::TEvent> event = WindowsTimeEvent(syncing);
  // ASSERT stops the test here, because the lines below dereference the optional.
  ASSERT_TRUE(event.has_value());
  EXPECT_EQ(event->Level, platform::TEventLevel::Warning);
  // The order of the strings matters as much as their content: type, servers, notice. The absent
  // type becomes "-", "time.windows.com,0x9" loses its flags, and the notice is built from that
  // same cleaned name.
  EXPECT_EQ(event->Strings, (std::vector<std::string>{"-", "time.windows.com",
                                                      WindowsTimeNotice(TWindowsTimeVerdict::Syncs, "time.windows.com")}));
  // An idle service and one that is not installed have an empty notice, so they yield no event at
  // all instead of one with blank strings.
  EXPECT_FALSE(WindowsTimeEvent(Installed(TServiceStart::Automatic, "NoSync")).has_value());
  EXPECT_FALSE(WindowsTimeEvent(TWindowsTimeState{}).has_value());
}

}  // namespace
}  // namespace horalink::sync
