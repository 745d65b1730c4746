// The Agent's schedule on virtual time: the start-up attempt of each mode,
// the interval, hourly and daily timers, /onstart, the tray icon's
// visibility, and intervals from Settings.ini that never wrap.
#include "agent/schedule_intervals.h"
#include "agent_fixture.h"
#include "platform/ansi_code_page.h"
#include "product/agent_window_class.h"

namespace horalink::testing {
namespace {

// Runs the Agent on a virtual clock and compares the moments of its synchronisation attempts, in
// milliseconds after the start, with worked-out times. Settings, and where needed the clock, the
// registry and the command line, are put in place before the Agent is created; then time is
// advanced and the attempts, timers, log and tray icon are read. Table tests build a separate run
// for each case, but the faked files, registry and settings belong to the fixture and carry over,
// so a case has to replace whatever an earlier one could have left there.
constexpr uint64_t kSecond = 1000;
constexpr uint64_t kMinute = 60 * kSecond;
constexpr uint64_t kHour = 60 * kMinute;
constexpr uint64_t kDay = 24 * kHour;

// Only modes 1 and 2 attempt at start-up. Mode 3 merely starts its poll, because noon is not its
// time, and mode 4 does nothing without its command-line argument. An unknown, negative or
// non-numeric mode must behave like manual mode 0: no attempt, no timer and no message box.
TEST_F(AgentTest, EachModeAtStartUp) {
  struct TCase {
    const char* SyncMethod;  // nullptr: no key
    size_t Attempts;
    bool Minutes, Hours, Daily;
  };
  const TCase cases[] = {
      {nullptr, 0, false, false, false}, {"0", 0, false, false, false}, {"1", 1, true, false, false},
      {"2", 1, false, true, false},      {"3", 0, false, false, true},  {"4", 0, false, false, false},
      {"5", 0, false, false, false},     {"-1", 0, false, false, false}, {"abc", 0, false, false, false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.SyncMethod == nullptr ? "none" : c.SyncMethod);
    // A null entry becomes an empty map, so the key is really absent rather than present with an
    // empty value.
    Settings(c.SyncMethod == nullptr ? std::map<std::string, std::string> {}
                                     : std::map<std::string, std::string> {{"SyncMethod", c.SyncMethod}});
    TAgentRun run(*this, 46000.5);  // 12:00, outside the daily hour 0
    agent::TForm1& form = *run.Form;
    EXPECT_EQ(run.Attempts.size(), c.Attempts);
    EXPECT_EQ(form.MinutesTimer.Enabled(), c.Minutes);
    EXPECT_EQ(form.HoursTimer.Enabled(), c.Hours);
    EXPECT_EQ(form.DailyTimer.Enabled(), c.Daily);
    EXPECT_FALSE(form.FlashTimer.Enabled());
    EXPECT_FALSE(run.Application.ShowMainForm());
    EXPECT_TRUE(run.Backend.MessageBoxes().empty());
  }
}

TEST_F(AgentTest, TheTrayWindowHasTheClassTheConfiguratorLooksForAndClosingItEndsTheAgent) {
  agent::TForm1& form = Start();
  // The class name is how another process finds this window, so both programs have to take it from
  // the same constant. The handle must exist although the window is never shown, otherwise there
  // would be nothing to post a close message to.
  EXPECT_EQ(form.WindowClassName(), product::kAgentWindowClass);
  EXPECT_TRUE(form.HandleAllocated());
  EXPECT_FALSE(form.Visible());
  // A WM_CLOSE posted by the Configurator arrives as the window's close.
  form.UserClose();
  EXPECT_TRUE(application_.Terminated());
}

TEST_F(AgentTest, IntervalModeRepeatsAfterEachPeriod) {
  Settings({{"SyncMethod", "1"}, {"MinutesTimerInterval", "600"}});
  Start();
  // Three whole periods include the attempt due exactly at the end: 0, 600, 1200 and 1800 s, so
  // four attempts and one log line for each.
  Advance(3 * 600 * kSecond);
  EXPECT_EQ(AttemptTimes(), (std::vector<uint64_t> {0, 600 * kSecond, 1200 * kSecond, 1800 * kSecond}));
  EXPECT_EQ(LogLines().size(), 4u);
}

TEST_F(AgentTest, HourlyModeRepeatsAnHourAfterEachAttemptWhateverTheClockSays) {
  // A start away from the full hour separates the two possible schedules: one tied to the clock
  // would fire at 13:00:00, 42 min 27 s after the start, not a full hour after it.
  StartAt(12, 17, 33);
  Settings({{"SyncMethod", "2"}});
  Start();
  // Stops one millisecond short of the hour. The next advance begins with that millisecond, so the
  // total is exactly three hours and the third repeat is included.
  Advance(kHour - 1);
  EXPECT_EQ(Attempts(), 1u);
  Advance(1 + 2 * kHour);
  EXPECT_EQ(AttemptTimes(), (std::vector<uint64_t> {0, kHour, 2 * kHour, 3 * kHour}));
}

// The virtual time of the clock reading hh:mm:ss on the start day (or later).
uint64_t At(int hour, int minute, int second, uint64_t start_ms) {
  // The subtraction is unsigned. For a reading earlier than the start it wraps, and adding kDay
  // wraps it back: 07:30 seen from a 12:00 start plus a day gives 19 h 30 min. Without that added
  // day such a result is meaningless.
  return static_cast<uint64_t>(hour) * kHour + static_cast<uint64_t>(minute) * kMinute +
         static_cast<uint64_t>(second) * kSecond - start_ms;
}

TEST_F(AgentTest, DailyModeStartedInsideTheMinuteSyncsAtOnceAndPollsAMinuteLaterOnce) {
  StartAt(7, 30, 40);
  Settings({{"SyncMethod", "3"}, {"SyncHours", "7"}, {"SyncMinutes", "30"}});
  agent::TForm1& form = Start();
  EXPECT_EQ(Attempts(), 1u);
  // A hit stretches the 20 s poll by a full minute to 80 s. The matching minute lasts only 60 s,
  // so the next poll must land outside it; at 20 s the same minute would be seen again and
  // synchronised repeatedly.
  EXPECT_EQ(form.DailyTimer.Interval(), 80000u);
  Advance(80 * kSecond);  // 07:32:00, minute 32
  EXPECT_EQ(form.DailyTimer.Interval(), 20000u);
  // Ends at 07:32:00 the next day. The short polls fall on seconds 0, 20 and 40, so 07:30:00 is
  // hit, and the stretched interval then skips the rest of that minute.
  Advance(kDay);
  EXPECT_EQ(Attempts(), 2u);  // the next day's 07:30 once
}

TEST_F(AgentTest, DailyModeSyncsOnceAtTheFirstPollInTheMinute) {
  struct TCase {
    int Hour, Minute;
    uint64_t Run;
    std::vector<uint64_t> Attempts;  // ms after the start
  };
  const uint64_t start_0729 = 7 * kHour + 29 * kMinute;
  const uint64_t start_1200 = 12 * kHour;
  // From 07:29 the run of two days less an hour ends at 06:29, after two 07:30s and before a
  // third. From 12:00 a single day contains just the next morning's 07:30, 19 h 30 min after the
  // start.
  const TCase cases[] = {
      {7, 29, 2 * kDay - 60 * kMinute, {At(7, 30, 0, start_0729), At(7, 30, 0, start_0729) + kDay}},
      {12, 0, kDay, {At(7, 30, 0, start_1200) + kDay}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.Hour) + ":" + std::to_string(c.Minute));
    Settings({{"SyncMethod", "3"}, {"SyncHours", "7"}, {"SyncMinutes", "30"}});
    // The start day (2025-12-09) already had its sync, so nothing is caught up.
    fakes_.Registry.Keys[{platform::TRegistryRoot::CurrentUser, "Software\\Horalink\\Agent"}]
                        ["LastSuccessfulSyncDay"] = "2025-12-09";
    // The whole part is the day and the fraction the time: 07:29 is 449 / 1440. The divisor has to
    // be a floating-point number, since integer division would turn every start into midnight.
    TAgentRun run(*this, 46000 + (c.Hour * 60 + c.Minute) / 1440.0);
    agent::TForm1& form = *run.Form;
    auto& backend = run.Backend;
    // Matters most for the 12:00 start, which is already past 07:30: with today's synchronisation
    // recorded, the missed time must not be made up.
    EXPECT_TRUE(run.Attempts.empty());
    EXPECT_EQ(form.DailyTimer.Interval(), 20000u);
    backend.AdvanceTime(c.Run);
    EXPECT_EQ(run.Attempts, c.Attempts);
  }
}

// Minute 59 is the awkward one because the stretched poll lands in the next hour, at 08:00:30,
// where the interval is not restored. Polls stay 80 s apart until 07:00:30 the next day; from
// there they are 20 s apart again and reach 07:59:10.
TEST_F(AgentTest, DailyModeAtMinute59KeepsTheLongerPollUntilTheHourComesBack) {
  StartAt(7, 58, 50);
  Settings({{"SyncMethod", "3"}, {"SyncHours", "7"}, {"SyncMinutes", "59"}});
  agent::TForm1& form = Start();
  const uint64_t start = 7 * kHour + 58 * kMinute + 50 * kSecond;
  Advance(At(7, 59, 10, start));  // polls at 07:59:10: in the minute
  EXPECT_EQ(AttemptTimes(), (std::vector<uint64_t> {At(7, 59, 10, start)}));
  EXPECT_EQ(form.DailyTimer.Interval(), 80000u);
  // Advance takes a duration while At gives a moment, so the time already passed is subtracted.
  Advance(At(23, 0, 0, start) - backend_.Now());
  EXPECT_EQ(form.DailyTimer.Interval(), 80000u);  // other hours leave it
  // The next day, the first poll in hour 7 is in minute 0 or 1 and restores
  // the short poll; minute 59 is caught again, once.
  Advance(At(7, 59, 59, start) + kDay - backend_.Now());
  ASSERT_EQ(Attempts(), 2u);
  // Only the lower bound needs checking, because time was stopped at 07:59:59 and the attempt
  // cannot be later than that.
  EXPECT_GE(AttemptTimes()[1], At(7, 59, 0, start) + kDay);
  EXPECT_EQ(form.DailyTimer.Interval(), 80000u);
}

TEST_F(AgentTest, DailyModeWithPollingIntervalZeroStopsPollingAfterItsMinute) {
  StartAt(7, 30, 5);
  Settings({{"SyncMethod", "3"}, {"SyncHours", "7"}, {"SyncMinutes", "30"}, {"DailyTimerInterval", "0"}});
  agent::TForm1& form = Start();
  EXPECT_EQ(Attempts(), 1u);
  // The stretch is added to the configured 0, which leaves one working poll of 60 s. That poll
  // puts the 0 back, and a timer with interval 0 no longer fires, so two more days bring no
  // attempt.
  EXPECT_EQ(form.DailyTimer.Interval(), 60000u);
  Advance(60 * kSecond);  // 07:31:05: sets the interval to 0
  EXPECT_EQ(form.DailyTimer.Interval(), 0u);
  Advance(2 * kDay);
  EXPECT_EQ(Attempts(), 1u);
}

// A value written by hand outside its range counts as the nearest allowed
// one (a daily 99:99 is 23:59, an interval of 0 is the 15 s floor), and the
// log says so once, before the attempts' lines.
TEST_F(AgentTest, ValuesOutsideTheirRangesCountAsTheNearestAllowedAndTheLogSaysSo) {
  struct TCase {
    std::map<std::string, std::string> Keys;
    std::vector<uint64_t> Attempts;  // ms after the start at 12:00, in the first day and an hour
                                     // (in the first minute for an interval)
    std::vector<std::string> Notes;  // the log's first lines, after the date and time
  };
  const TCase cases[] = {
      {{{"SyncMethod", "3"}, {"SyncHours", "99"}, {"SyncMinutes", "99"}},
       {11 * kHour + 59 * kMinute},
       {"  Параметр SyncHours=99 вне диапазона 0-23, используется 23",
        "  Параметр SyncMinutes=99 вне диапазона 0-59, используется 59"}},
      {{{"SyncMethod", "3"}, {"SyncHours", "-1"}, {"SyncMinutes", "60"}},
       {12 * kHour + 59 * kMinute},
       {"  Параметр SyncHours=-1 вне диапазона 0-23, используется 0",
        "  Параметр SyncMinutes=60 вне диапазона 0-59, используется 59"}},
      {{{"SyncMethod", "1"}, {"MinutesTimerInterval", "0"}},
       {0, 15 * kSecond, 30 * kSecond, 45 * kSecond, 60 * kSecond},
       {"  Параметр MinutesTimerInterval=0 вне диапазона 15-99999, используется 15"}},
      {{{"SyncMethod", "0"}, {"LastPort", "99999"}, {"LastTimeOut", "0"}, {"FlashInterval", "100"}},
       {},
       {"  Параметр LastPort=99999 вне диапазона 1-65535, используется 65535",
        "  Параметр LastTimeOut=0 вне диапазона 1-9999, используется 1",
        "  Параметр FlashInterval=100 вне диапазона 1-99, используется 99"}},
      // A cap of 1 keeps the newest line alone.
      {{{"SyncMethod", "0"}, {"LastPort", "0"}, {"LogStrQty", "-7"}},
       {},
       {"  Параметр LogStrQty=-7 вне диапазона 1-99999, используется 1"}},
      {{{"SyncMethod", "3"}, {"SyncHours", "23"}, {"SyncMinutes", "59"}, {"DailyTimerInterval", "0"}},
       {},  // no poll at all: DailyTimerInterval has no range
       {}},
  };
  for (const TCase& c : cases) {
    // The map is sorted by key, so the label joins the first key's value to the second key's name.
    // Every case therefore needs at least two keys; with one, the iterator dereferenced here would
    // be the end.
    SCOPED_TRACE(c.Keys.begin()->second + " " + std::next(c.Keys.begin())->first);
    Settings(c.Keys);
    // The faked log outlives a case, and its old notes would otherwise be counted for the next
    // one.
    fakes_.Files.Files.erase(kLogPath);
    // The start day (2025-12-09) already had its sync, so nothing is caught up.
    fakes_.Registry.Keys[{platform::TRegistryRoot::CurrentUser, "Software\\Horalink\\Agent"}]
                        ["LastSuccessfulSyncDay"] = "2025-12-09";
    TAgentRun run(*this, 46000.5);
    // Interval mode gets a single minute, as 25 hours at 15 s would mean 6001 attempts to list.
    // The other modes pass every time of day at least once. Each case must name SyncMethod,
    // because at() throws for a missing key.
    run.Backend.AdvanceTime(c.Keys.at("SyncMethod") == "1" ? kMinute : kDay + kHour);
    EXPECT_EQ(run.Attempts, c.Attempts);
    std::vector<std::string> notes;
    for (const std::string& line : LogLines()) {
      // A line starts with a ten-character date and two spaces, so the time begins at index 12.
      // Searching from there finds the two spaces after the time, and the kept text begins with
      // them, as the expected notes do. The log holds ANSI bytes, hence the conversion before
      // comparing.
      const std::string text = platform::AnsiToUtf8(line.substr(line.find("  ", 12)));
      if (text.find("Параметр") != std::string::npos) notes.push_back(text);
    }
    EXPECT_EQ(notes, c.Notes);
    EXPECT_TRUE(run.Backend.MessageBoxes().empty());
  }
}

TEST_F(AgentTest, AtLogonModeSyncsOnceOnlyWhenStartedWithOnStart) {
  struct TCase {
    const char* Arguments;
    size_t Attempts;
  };
  // The match is case-sensitive and looks at how the first argument ends: a path in front of
  // /onstart is accepted, a letter after it is not. Surrounding quotes and further arguments make
  // no difference.
  const TCase cases[] = {
      {"/onstart", 1},       {"/ONSTART", 0},          {"/onstartx", 0},   {"", 0},
      {"C:\\dir\\/onstart", 1}, {"D:/onstart", 1},      {"\"/onstart\"", 1}, {"/onstart extra", 1},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Arguments);
    Settings({{"SyncMethod", "4"}});
    fakes_.Process.CommandLine = std::string("\"C:\\Program Files\\Horalink\\HoralinkAgent.exe\" ") + c.Arguments;
    TAgentRun run(*this, 46000.5);
    agent::TForm1& form = *run.Form;
    auto& backend = run.Backend;
    // A whole day shows that the single attempt is never repeated.
    backend.AdvanceTime(kDay);
    EXPECT_EQ(run.Attempts.size(), c.Attempts);
    EXPECT_FALSE(form.MinutesTimer.Enabled() || form.HoursTimer.Enabled() || form.DailyTimer.Enabled());
  }
}

TEST_F(AgentTest, ShowTrayIconDecidesTheIconAndTheBalloons) {
  struct TCase {
    const char* Value;  // nullptr: no key
    bool IconShown;
    bool Balloon;
  };
  // Any number but 0 shows the icon, while balloons need exactly 1. A missing key and text that is
  // no number both act as 1.
  const TCase cases[] = {{nullptr, true, true}, {"1", true, true}, {"0", false, false},
                         {"2", true, false},    {"-1", true, false}, {"yes", true, true}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Value == nullptr ? "none" : c.Value);
    std::map<std::string, std::string> keys {{"SyncMethod", "1"}};
    if (c.Value != nullptr) keys["ShowTrayIcon"] = c.Value;
    Settings(keys);
    // Interval mode attempts at start-up, and the silent server makes that attempt fail, which is
    // what raises the balloon and starts the animation.
    ServerSilent();
    TAgentRun run(*this, 46000.5);
    agent::TForm1& form = *run.Form;
    auto& backend = run.Backend;
    EXPECT_EQ(backend.MirrorOf(form.TrayIcon).Visible, c.IconShown);
    EXPECT_EQ(backend.Balloons().size(), c.Balloon ? 1u : 0u);
    EXPECT_EQ(form.TrayIcon.Animate(), c.Balloon);
    EXPECT_EQ(backend.MirrorOf(form.TrayIcon).Tip, "Horalink Agent v1.0");
  }
}

TEST_F(AgentTest, IntervalsFromTheSettingsNeverWrap) {
  struct TCase {
    const char* Key;
    const char* Value;
    uint32_t Interval;
  };
  // 4294968 s is 4294968000 ms, 704 more than 32 bits can hold, so a wrapped product would be a
  // timer of 704 ms. Minutes are held to 15-99999 s and flashing to 1-99 s; the daily poll is
  // limited only by 0 and the longest timer interval.
  const TCase cases[] = {
      {"MinutesTimerInterval", "600", 600000},
      {"MinutesTimerInterval", "99999", 99999000},
      {"MinutesTimerInterval", "4294968", 99999000},
      {"MinutesTimerInterval", "2147483647", 99999000},
      {"MinutesTimerInterval", "1", 15000},
      {"MinutesTimerInterval", "14", 15000},
      {"MinutesTimerInterval", "15", 15000},
      {"MinutesTimerInterval", "0", 15000},
      {"MinutesTimerInterval", "-5", 15000},
      {"DailyTimerInterval", "20", 20000},
      {"DailyTimerInterval", "1", 1000},
      {"DailyTimerInterval", "-1", 0},
      {"DailyTimerInterval", "4294968", agent::kLongestTimerInterval},
      {"FlashInterval", "5", 5000},
      {"FlashInterval", "0", 1000},
      {"FlashInterval", "-1", 1000},
      {"FlashInterval", "4294968", 99000},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::string(c.Key) + "=" + c.Value);
    Settings({{c.Key, c.Value}});
    TAgentRun run(*this, 46000.5);
    agent::TForm1& form = *run.Form;
    const std::string key = c.Key;
    const ui::TTimer& timer = key == "MinutesTimerInterval" ? form.MinutesTimer
                              : key == "DailyTimerInterval" ? form.DailyTimer
                                                            : form.FlashTimer;
    EXPECT_EQ(timer.Interval(), c.Interval);
  }
  // The added minute would pass the limit here, so the result stays at the limit instead of
  // wrapping to a very short poll.
  EXPECT_EQ(agent::ExtendedByAMinute(agent::kLongestTimerInterval - 10), agent::kLongestTimerInterval);
  EXPECT_EQ(agent::ExtendedByAMinute(0), 60000u);
}

TEST_F(AgentTest, IntervalModeAsksNoMoreOftenThanOnceIn15Seconds) {
  // The floor turns the requested 1 s into 15 s, so a minute holds five attempts instead of 61.
  Settings({{"SyncMethod", "1"}, {"MinutesTimerInterval", "1"}});
  Start();
  Advance(60 * kSecond);
  EXPECT_EQ(AttemptTimes(), (std::vector<uint64_t> {0, 15 * kSecond, 30 * kSecond, 45 * kSecond, 60 * kSecond}));
}

}  // namespace
}  // namespace horalink::testing
