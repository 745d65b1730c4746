// The Agent on a laptop, on virtual time: an attempt after waking, after the
// network comes back (at most one per 15 s however much news comes), the
// back-off after failures and its reset, and the daily time caught up.
#include "agent_fixture.h"

namespace horalink::testing {
namespace {

constexpr uint64_t kSecond = 1000;
constexpr uint64_t kMinute = 60 * kSecond;
constexpr uint64_t kHour = 60 * kMinute;

void StoreLastSyncDay(FakeServices& fakes, const std::string& day) {
  fakes.Registry.Keys[{platform::TRegistryRoot::CurrentUser, "Software\\Horalink\\Agent"}]["LastSuccessfulSyncDay"] =
      day;
}

TEST_F(AgentTest, WakingMakesAnAttemptAfterTheSettleDelayAndTheIntervalCountsFromIt) {
  Settings({{"SyncMethod", "1"}, {"MinutesTimerInterval", "600"}});
  agent::TForm1& form = Start();
  Advance(100 * kSecond);
  backend_.PowerResume(application_);
  EXPECT_FALSE(form.MinutesTimer.Enabled());  // the period waits for the attempt
  Advance(10 * kSecond);
  Advance(600 * kSecond);
  EXPECT_EQ(AttemptTimes(), (std::vector<uint64_t> {0, 110 * kSecond, 710 * kSecond}));
  EXPECT_EQ(LogLines().size(), 3u);
  EXPECT_TRUE(form.MinutesTimer.Enabled());
  EXPECT_FALSE(form.EventTimer.Enabled());
}

TEST_F(AgentTest, AFloodOfWakeMessagesBringsOneAttemptNeitherSoonerNorLater) {
  // Any program of the session can post the message, as often as it likes.
  Settings({{"SyncMethod", "1"}, {"MinutesTimerInterval", "600"}});
  Start();
  Advance(100 * kSecond);
  for (int i = 0; i < 100; ++i) {
    backend_.PowerResume(application_);
    Advance(100);
  }
  Advance(kMinute);
  EXPECT_EQ(AttemptTimes(), (std::vector<uint64_t> {0, 110 * kSecond}));
}

TEST_F(AgentTest, WakingByMode) {
  struct TCase {
    const char* SyncMethod;
    size_t AttemptsAfterWaking;
  };
  // Started at 12:00 with the daily time 00:00, which today had its sync.
  const TCase cases[] = {{"0", 0}, {"1", 1}, {"2", 1}, {"3", 0}, {"4", 1}, {"9", 0}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.SyncMethod);
    Settings({{"SyncMethod", c.SyncMethod}});
    StoreLastSyncDay(fakes_, "2025-12-09");
    TAgentRun run(*this, 46000.5);
    const size_t at_start = run.Attempts.size();
    run.Backend.PowerResume(run.Application);
    run.Backend.AdvanceTime(30 * kSecond);
    EXPECT_EQ(run.Attempts.size() - at_start, c.AttemptsAfterWaking);
  }
}

TEST_F(AgentTest, DailyModeWakingAfterItsMinutePassedAsleepMakesTheDaysAttemptOnce) {
  StartAt(7, 0, 0);
  Settings({{"SyncMethod", "3"}, {"SyncHours", "7"}, {"SyncMinutes", "30"}});
  StoreLastSyncDay(fakes_, "2025-12-08");
  agent::TForm1& form = Start();
  EXPECT_EQ(Attempts(), 0u);  // before the minute: no catch-up
  Advance(10 * kMinute);      // polls until 07:10
  clock_->SleptMs = 2 * kHour;  // asleep until 09:10
  backend_.PowerResume(application_);
  Advance(10 * kSecond);
  ASSERT_EQ(Attempts(), 1u);
  EXPECT_EQ(LogLines().size(), 1u);
  EXPECT_TRUE(form.DailyTimer.Enabled());
  // Asleep again, awake again the same day: the day had its sync.
  clock_->SleptMs += kHour;
  backend_.PowerResume(application_);
  Advance(kMinute);
  EXPECT_EQ(Attempts(), 1u);
}

TEST_F(AgentTest, DailyModeWakingWhenTheMinutePassedAwakeMakesNoAttempt) {
  StartAt(7, 29, 0);
  Settings({{"SyncMethod", "3"}, {"SyncHours", "7"}, {"SyncMinutes", "30"}});
  StoreLastSyncDay(fakes_, "2025-12-08");
  ServerSilent();
  Start();
  Advance(2 * kMinute);  // the poll at 07:30 made the day's attempt, which failed
  ASSERT_EQ(Attempts(), 1u);
  clock_->SleptMs = kHour;
  backend_.PowerResume(application_);
  Advance(kMinute);
  EXPECT_EQ(Attempts(), 1u);
}

TEST_F(AgentTest, NetworkNewsAfterANetworkFailureBringsOneAttemptPer15SecondsAtMost) {
  Settings({{"SyncMethod", "1"}, {"MinutesTimerInterval", "600"}});
  network_.FailResolve = true;  // no network: the name does not resolve
  agent::TForm1& form = Start();
  ASSERT_EQ(Attempts(), 1u);
  // A storm of news: every 200 ms for a minute, while the network stays away.
  for (int i = 0; i < 300; ++i) {
    backend_.NetworkChanged();
    Advance(200);
  }
  const std::vector<uint64_t> times = AttemptTimes();
  ASSERT_GE(times.size(), 4u);  // 15, 30, 45 s and 60 s at most
  EXPECT_LE(times.size(), 5u);
  for (size_t i = 1; i < times.size(); ++i) EXPECT_GE(times[i] - times[i - 1], 15 * kSecond) << i;
  // The network is back: the next news brings an attempt, which succeeds,
  // and news after a success brings none.
  network_.FailResolve = false;
  Advance(15 * kSecond);
  backend_.NetworkChanged();
  Advance(15 * kSecond);
  const size_t after_success = Attempts();
  ASSERT_FALSE(Balloons().empty());
  EXPECT_EQ(Balloons().back().Flags, ui::TBalloonFlags::Info);
  backend_.NetworkChanged();
  Advance(30 * kSecond);
  EXPECT_EQ(Attempts(), after_success);
  // The interval runs from the last attempt with the configured period.
  EXPECT_TRUE(form.MinutesTimer.Enabled());
  EXPECT_EQ(form.MinutesTimer.Interval(), 600000u);
}

TEST_F(AgentTest, NetworkNewsAfterAFailureOfTheServerOrInModeZeroBringsNothing) {
  // The server answered with a leap alarm: the network is not the trouble.
  Settings({{"SyncMethod", "1"}, {"MinutesTimerInterval", "600"}});
  TScriptedReply alarm;
  alarm.LiVnMode = 0xE4;
  server_.SetReply(alarm);
  Start();
  backend_.NetworkChanged();
  Advance(kMinute);
  EXPECT_EQ(Attempts(), 1u);
}

TEST_F(AgentTest, FailuresStretchTheIntervalUntilASuccessBringsItBack) {
  Settings({{"SyncMethod", "1"}, {"MinutesTimerInterval", "15"}});
  ServerSilent();
  agent::TForm1& form = Start();
  Advance(105 * kSecond);  // attempts at 0, 15, 45, 105 s
  server_.SetReply(TScriptedReply {});
  Advance(120 * kSecond + 15 * kSecond);  // 225 s: succeeds; then 240 s
  EXPECT_EQ(AttemptTimes(), (std::vector<uint64_t> {0, 15 * kSecond, 45 * kSecond, 105 * kSecond, 225 * kSecond,
                                                    240 * kSecond}));
  EXPECT_EQ(form.MinutesTimer.Interval(), 15000u);
  EXPECT_EQ(LogLines().size(), 6u);
}

TEST_F(AgentTest, DailyModeStartedAfterItsMinuteOnADayWithoutASyncCatchesUpOnce) {
  Settings({{"SyncMethod", "3"}, {"SyncHours", "7"}, {"SyncMinutes", "30"}});
  StoreLastSyncDay(fakes_, "2025-12-08");
  {
    TAgentRun run(*this, 46000.5);  // 12:00
    EXPECT_EQ(run.Attempts.size(), 1u);
    EXPECT_TRUE(run.Form->DailyTimer.Enabled());
    EXPECT_EQ(run.Form->DailyTimer.Interval(), 20000u);
  }
  // The success was stored: a second start that day (another logon) makes none.
  TAgentRun again(*this, 46000.75);  // 18:00
  EXPECT_TRUE(again.Attempts.empty());
  EXPECT_EQ(LogLines().size(), 1u);
}

TEST_F(AgentTest, DailyCatchUpThatFailsLeavesTheDayOpenForTheNextStart) {
  Settings({{"SyncMethod", "3"}, {"SyncHours", "7"}, {"SyncMinutes", "30"}});
  StoreLastSyncDay(fakes_, "2025-12-08");
  ServerSilent();
  { TAgentRun run(*this, 46000.5); }
  TAgentRun again(*this, 46000.75);
  EXPECT_EQ(again.Attempts.size(), 1u);
}

}  // namespace
}  // namespace horalink::testing
