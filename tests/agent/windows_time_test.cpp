// The Agent's note that Windows' own time service sets the clock as well:
// one log line and one warning event at each start, none at the attempts,
// and nothing when the service does not sync.
#include <algorithm>
#include <string>

#include "agent_fixture.h"
#include "platform/ansi_code_page.h"
#include "product/event_catalogue.h"
#include "support/fake_event_log.h"

namespace horalink::testing {
namespace {

// Starts Agents against a chosen state of the Windows time service and compares what they leave in
// the text log and in the event log. W32Time builds the state, and the fixture's two filters pick
// the entries about that service out of either log. Both logs outlive an Agent's run, so a test
// with several runs expects running totals or measures from a baseline. The event log and the
// state have to be set before the Agent starts, because the note belongs to the start.
constexpr uint64_t kMinute = 60000;
// The server list is W32Time's NtpServer value without its flags: "time.windows.com,0x9
// time.example,0x8" becomes "time.windows.com, time.example". The stamp is the local time 46000.5,
// noon on 9 December 2025.
const std::string kSyncsLine =
    "09.12.2025  12:00:00  Служба времени Windows тоже синхронизирует часы (time.windows.com, time.example), "
    "программы будут переводить их по очереди; передать синхронизацию Horalink: параметр установки W32TIME=nosync";
const std::string kDomainLine =
    "09.12.2025  12:00:00  Служба времени Windows берет время у домена; время членов домена лучше оставить домену";

platform::TWindowsTimeState W32Time(const char* type) {
  platform::TWindowsTimeState state;
  state.Installed = true;
  state.Start = platform::TServiceStart::Manual;
  state.Type = type;
  state.NtpServer = "time.windows.com,0x9 time.example,0x8";
  return state;
}

class AgentWindowsTimeTest : public AgentTest {
 protected:
  // The lines about Windows' time service, in UTF-8.
  std::vector<std::string> WindowsTimeLines() {
    std::vector<std::string> lines;
    for (const std::string& line : LogLines()) {
      // The log is in the ANSI code page and the literal below in UTF-8, so a search before the
      // conversion would miss the Cyrillic text.
      const std::string text = platform::AnsiToUtf8(line);
      if (text.find("Служба времени Windows") != std::string::npos) lines.push_back(text);
    }
    return lines;
  }
  std::vector<platform::TEvent> WindowsTimeEvents() {
    std::vector<platform::TEvent> events = log_.Events();
    std::erase_if(events, [](const platform::TEvent& e) { return e.Id != product::events::kWindowsTimeAlsoSyncs.Id; });
    return events;
  }

  FakeEventLog log_;
};

TEST_F(AgentWindowsTimeTest, OneLineAndOneWarningAtEachStartNotAtEachAttempt) {
  event_log_ = &log_;
  fakes_.WindowsTime.State = W32Time("NTP");
  Settings({{"SyncMethod", "1"}, {"MinutesTimerInterval", "60"}});
  Start();
  Advance(5 * kMinute);
  // Makes sure that enough attempts have run for a note repeated at each of them to show up as
  // extra lines and events.
  ASSERT_GE(Attempts(), 5u);
  EXPECT_EQ(WindowsTimeLines(), std::vector<std::string>{kSyncsLine});
  // The note comes before the start-up attempt's line.
  EXPECT_EQ(platform::AnsiToUtf8(LogLines().front()), kSyncsLine);
  std::vector<platform::TEvent> events = WindowsTimeEvents();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].Level, platform::TEventLevel::Warning);
  ASSERT_EQ(events[0].Strings.size(), 3u);
  EXPECT_EQ(events[0].Strings[0], "NTP");
  EXPECT_EQ(events[0].Strings[1], "time.windows.com, time.example");
  EXPECT_NE(events[0].Strings[2].find("W32TIME=nosync"), std::string::npos) << events[0].Strings[2];

  // Another start says it again, once.
  const TAgentRun second(*this, 46000.5);
  EXPECT_EQ(WindowsTimeLines().size(), 2u);
  EXPECT_EQ(WindowsTimeEvents().size(), 2u);
}

TEST_F(AgentWindowsTimeTest, EachStateGivesItsLineOrNothing) {
  event_log_ = &log_;
  Settings({{"SyncMethod", "0"}});
  struct TCase {
    const char* name;
    platform::TWindowsTimeState state;
    const char* line;  // nullptr: neither a line nor an event
  };
  // Keeps the type NTP, which alone would give the line, so that the start kind decides this case.
  platform::TWindowsTimeState disabled = W32Time("NTP");
  disabled.Start = platform::TServiceStart::Disabled;
  const TCase cases[] = {
      {"no service", platform::TWindowsTimeState{}, nullptr},
      {"NoSync", W32Time("NoSync"), nullptr},
      {"disabled", disabled, nullptr},
      {"NTP", W32Time("NTP"), kSyncsLine.c_str()},
      {"NT5DS", W32Time("NT5DS"), kDomainLine.c_str()},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    fakes_.Files.Files.erase(kLogPath);
    // The log file is erased for each case but the events pile up, so they are counted from here.
    const size_t events_before = WindowsTimeEvents().size();
    fakes_.WindowsTime.State = c.state;
    const TAgentRun run(*this, 46000.5);
    if (c.line == nullptr) {
      EXPECT_TRUE(WindowsTimeLines().empty());
      EXPECT_EQ(WindowsTimeEvents().size(), events_before);
    } else {
      EXPECT_EQ(WindowsTimeLines(), std::vector<std::string>{c.line});
      EXPECT_EQ(WindowsTimeEvents().size(), events_before + 1);
    }
  }
}

}  // namespace
}  // namespace horalink::testing
