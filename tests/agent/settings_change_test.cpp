// A running Agent follows Settings.ini saved after it started: a new mode
// starts as at start-up, a new period of the same mode starts at once, and
// a file saved unchanged changes nothing.
#include "agent_fixture.h"

namespace horalink::testing {
namespace {

constexpr uint64_t kSecond = 1000;
constexpr uint64_t kMinute = 60 * kSecond;

TEST_F(AgentTest, ManualModeSwitchedToA15SecondIntervalSyncsAtOnceAndEvery15Seconds) {
  Settings({{"SyncMethod", "0"}});
  agent::TForm1& form = Start();
  Advance(kMinute);
  EXPECT_EQ(Attempts(), 0u);
  Settings({{"SyncMethod", "1"}, {"MinutesTimerInterval", "15"}});
  Advance(kMinute);
  // Seen at the next look (every 2 s): the interval mode's start-up attempt, then its period.
  ASSERT_EQ(Attempts(), 4u);
  EXPECT_LE(AttemptTimes()[0], kMinute + agent::kSettingsLookMs);
  EXPECT_EQ(AttemptTimes()[1] - AttemptTimes()[0], 15 * kSecond);
  EXPECT_TRUE(form.MinutesTimer.Enabled());
  EXPECT_EQ(LogLines().size(), 4u);
}

TEST_F(AgentTest, ANewPeriodOfTheSameModeStartsWithoutAnAttemptOfItsOwn) {
  Settings({{"SyncMethod", "1"}, {"MinutesTimerInterval", "600"}});
  Start();
  Advance(100 * kSecond);
  Settings({{"SyncMethod", "1"}, {"MinutesTimerInterval", "60"}});
  Advance(65 * kSecond);
  // The start-up one, then one a new period after the change was seen.
  ASSERT_EQ(Attempts(), 2u);
  EXPECT_GT(AttemptTimes()[1], 160 * kSecond);
  EXPECT_LE(AttemptTimes()[1], 160 * kSecond + agent::kSettingsLookMs);
}

TEST_F(AgentTest, ManualModeSavedOverAnIntervalStopsTheSchedule) {
  Settings({{"SyncMethod", "1"}, {"MinutesTimerInterval", "15"}});
  agent::TForm1& form = Start();
  Advance(20 * kSecond);
  ASSERT_EQ(Attempts(), 2u);
  Settings({{"SyncMethod", "0"}});
  Advance(5 * kSecond);
  Advance(10 * kMinute);
  EXPECT_EQ(Attempts(), 2u);
  EXPECT_FALSE(form.MinutesTimer.Enabled());
  EXPECT_FALSE(form.NetworkWatch.Enabled());
}

TEST_F(AgentTest, SettingsSavedUnchangedKeepThePhase) {
  Settings({{"SyncMethod", "1"}, {"MinutesTimerInterval", "600"}});
  Start();
  Advance(300 * kSecond);
  Settings({{"SyncMethod", "1"}, {"MinutesTimerInterval", "600"}});  // the Configurator closed
  Advance(301 * kSecond);
  EXPECT_EQ(AttemptTimes(), (std::vector<uint64_t> {0, 600 * kSecond}));
  EXPECT_TRUE(Boxes().empty());
}

TEST_F(AgentTest, TheIconFollowsASavedChange) {
  Settings({{"SyncMethod", "0"}, {"ShowTrayIcon", "1"}});
  agent::TForm1& form = Start();
  Settings({{"SyncMethod", "0"}, {"ShowTrayIcon", "0"}});
  Advance(agent::kSettingsLookMs);
  EXPECT_FALSE(form.TrayIcon.Visible());
  Settings({{"SyncMethod", "0"}, {"ShowTrayIcon", "1"}});
  Advance(agent::kSettingsLookMs);
  EXPECT_TRUE(form.TrayIcon.Visible());
}

}  // namespace
}  // namespace horalink::testing
