// The report of each attempt: the log line beside the executable, the
// balloons and their texts, the flash and its end, and the failures that
// keep the schedule alive and pile up no error boxes.
#include <algorithm>
#include <string>
#include <tuple>

#include "agent/result_log.h"
#include "agent_fixture.h"
#include "platform/ansi_code_page.h"

namespace horalink::testing {
namespace {

constexpr uint64_t kSecond = 1000;

// The log line and balloon of a report made at 12:00:00 on 2025-12-09 (Russian formats).
const std::string kSuccessLine = "09.12.2025  12:00:00  Время успешно синхронизировано";
const std::string kFailureLine = "09.12.2025  12:00:00  Время не синхронизировано";

TEST_F(AgentTest, ASuccessWritesItsLineBesideTheExecutableThenAnInformationBalloon) {
  Settings({{"SyncMethod", "1"}});
  agent::TForm1& form = Start();
  EXPECT_EQ(LogBytes(), platform::Utf8ToAnsi(kSuccessLine) + "\r\n");
  EXPECT_EQ(form.LogFilePath(), kLogPath);
  EXPECT_EQ(fakes_.Files.Files.count("C:\\Windows\\System32\\Log.txt"), 0u);
  EXPECT_GT(clock_->TimesSet, 0);  // the clock was set
  ASSERT_EQ(Balloons().size(), 1u);
  EXPECT_EQ(Balloons()[0].Title, "Horalink Agent");
  EXPECT_EQ(Balloons()[0].Text, "Время успешно синхронизировано 09.12.2025 в 12:00:00");
  EXPECT_EQ(Balloons()[0].Flags, ui::TBalloonFlags::Info);
  EXPECT_EQ(Balloons()[0].Timeout, 3000u);
  EXPECT_FALSE(form.TrayIcon.Animate());
  EXPECT_FALSE(form.FlashTimer.Enabled());
}

TEST_F(AgentTest, AFailureWritesItsLineThenAnErrorBalloonAndTheIconFlashes) {
  Settings({{"SyncMethod", "2"}});
  ServerSilent();
  agent::TForm1& form = Start();
  EXPECT_EQ(LogBytes(), platform::Utf8ToAnsi(kFailureLine) + "\r\n");
  EXPECT_EQ(clock_->TimesSet, 0);
  ASSERT_EQ(Balloons().size(), 1u);
  EXPECT_EQ(Balloons()[0].Text, "Время не синхронизировано ");
  EXPECT_EQ(Balloons()[0].Flags, ui::TBalloonFlags::Error);
  EXPECT_TRUE(form.TrayIcon.Animate());
  // The icon alternates between the two pictures every 500 ms.
  Advance(1600);
  std::vector<std::string> shown;
  for (const auto& change : backend_.TrayIconChanges()) shown.push_back(change.Icon.ResourceName);
  ASSERT_GE(shown.size(), 3u);
  EXPECT_EQ(std::vector<std::string>(shown.end() - 3, shown.end()),
            (std::vector<std::string> {"TRAY_FLASH", "TRAY_STILL", "TRAY_FLASH"}));
}

// Whenever the time service is installed, it makes each attempt, with the
// stored server, port and timeout, whether or not this process could enable
// the privilege itself (so the machine's list of allowed servers applies to
// an elevated Agent too); the report is the one of a success or a failure,
// and nothing is sent from here.
class AgentWithTimeServiceTest : public AgentTest, public ::testing::WithParamInterface<std::tuple<bool, bool>> {};

TEST_P(AgentWithTimeServiceTest, TheTimeServiceSyncsAndTheReportIsAsUsual) {
  const auto [privilege, service_set_the_clock] = GetParam();
  clock_->NtFamily = true;
  clock_->PrivilegeCanBeEnabled = privilege;
  fakes_.TimeService.Installed = true;
  fakes_.TimeService.Answer = service_set_the_clock;
  Settings({{"SyncMethod", "1"}, {"LastServer", "time.example"}, {"LastPort", "10123"}, {"LastTimeOut", "750"}});
  agent::TForm1& form = Start();

  EXPECT_EQ(fakes_.TimeService.Requests, (std::vector<FakeTimeServiceLink::TRequest> {{"time.example", 10123, 750}}));
  EXPECT_EQ(Attempts(), 0u);  // no name resolved, no datagram
  EXPECT_TRUE(server_.Requests().empty());
  EXPECT_EQ(clock_->TimesSet, 0);
  EXPECT_EQ(LogBytes(), platform::Utf8ToAnsi(service_set_the_clock ? kSuccessLine : kFailureLine) + "\r\n");
  ASSERT_EQ(Balloons().size(), 1u);
  EXPECT_EQ(Balloons()[0].Text, service_set_the_clock ? "Время успешно синхронизировано 09.12.2025 в 12:00:00"
                                                      : "Время не синхронизировано ");
  EXPECT_EQ(Balloons()[0].Flags, service_set_the_clock ? ui::TBalloonFlags::Info : ui::TBalloonFlags::Error);
  EXPECT_EQ(form.TrayIcon.Animate(), !service_set_the_clock);
  EXPECT_TRUE(form.MinutesTimer.Enabled());  // the schedule goes on either way
}

INSTANTIATE_TEST_SUITE_P(PrivilegeAndServiceAnswer, AgentWithTimeServiceTest,
                         ::testing::Combine(::testing::Bool(), ::testing::Bool()),
                         [](const ::testing::TestParamInfo<std::tuple<bool, bool>>& test_case) {
                           return std::string(std::get<0>(test_case.param) ? "WithPrivilege" : "WithoutPrivilege") +
                                  (std::get<1>(test_case.param) ? "ClockSet" : "Refused");
                         });

TEST_F(AgentTest, OnlyTheFirstFlashLastsTheFullFlashInterval) {
  Settings({{"FlashInterval", "5"}});
  agent::TForm1& form = Start();
  form.ReportSyncOutcome(ResultOf(false));  // at 0 s
  Advance(5 * kSecond - 1);
  EXPECT_TRUE(form.TrayIcon.Animate());
  Advance(1);
  EXPECT_FALSE(form.TrayIcon.Animate());
  EXPECT_EQ(form.TrayIcon.IconIndex(), 0);
  Advance(7 * kSecond);
  form.ReportSyncOutcome(ResultOf(false));  // at 12 s: the timer ticks at 15 s
  Advance(3 * kSecond - 1);
  EXPECT_TRUE(form.TrayIcon.Animate());
  Advance(1);
  EXPECT_FALSE(form.TrayIcon.Animate());
  EXPECT_EQ(backend_.MirrorOf(form.TrayIcon).Icon.ResourceName, "TRAY_STILL");
  // A success does not stop a flash.
  form.ReportSyncOutcome(ResultOf(false));
  form.ReportSyncOutcome(ResultOf(true));
  EXPECT_TRUE(form.TrayIcon.Animate());
}

TEST_F(AgentTest, WithFlashIntervalZeroAFlashLastsTheShortestAllowed) {
  Settings({{"FlashInterval", "0"}});
  agent::TForm1& form = Start();
  form.ReportSyncOutcome(ResultOf(false));
  Advance(999);
  EXPECT_TRUE(form.TrayIcon.Animate());
  Advance(1);
  EXPECT_FALSE(form.TrayIcon.Animate());
}

TEST_F(AgentTest, WithLogOffNoLineIsWrittenAndTheBalloonStillShows) {
  Settings({{"SyncMethod", "1"}, {"Log", "0"}});
  Start();
  EXPECT_EQ(fakes_.Files.Files.count(kLogPath), 0u);
  EXPECT_EQ(Balloons().size(), 1u);
}

TEST_F(AgentTest, ANetworkErrorIsAFailedAttemptAndTheScheduleGoesOn) {
  Settings({{"SyncMethod", "1"}, {"MinutesTimerInterval", "60"}});
  network_.FailResolve = true;
  agent::TForm1& form = Start();
  Advance(60 * kSecond);
  EXPECT_EQ(Attempts(), 2u);
  EXPECT_EQ(LogLines().size(), 2u);
  EXPECT_EQ(LogLines()[0], platform::Utf8ToAnsi(kFailureLine));
  EXPECT_TRUE(Boxes().empty());
  ASSERT_EQ(Balloons().size(), 2u);
  EXPECT_EQ(Balloons()[1].Flags, ui::TBalloonFlags::Error);
  EXPECT_TRUE(form.TrayIcon.Animate());
  EXPECT_TRUE(form.MinutesTimer.Enabled());
}

TEST_F(AgentTest, ALogThatCannotBeWrittenShowsItsErrorAndTheScheduleGoesOn) {
  for (const char* mode : {"1", "2"}) {
    SCOPED_TRACE(mode);
    Settings({{"SyncMethod", mode}});
    fakes_.Files.Files[kLogPath] = "old\r\n";
    fakes_.Files.ReadOnly.insert(kLogPath);
    TAgentRun run(*this, 46000.5);
    const ui::TTimer& timer = std::string(mode) == "1" ? run.Form->MinutesTimer : run.Form->HoursTimer;
    ASSERT_EQ(run.Backend.MessageBoxes().size(), 1u);
    EXPECT_EQ(run.Backend.MessageBoxes()[0].Text,
              "Cannot create file \"C:\\Program Files\\Horalink\\Log.txt\". Access is denied.");
    EXPECT_EQ(run.Backend.MessageBoxes()[0].Caption, "Horalink Agent v1.0");
    EXPECT_TRUE(run.Backend.Balloons().empty());  // the report ended at the log
    EXPECT_TRUE(timer.Enabled());
    run.Backend.AdvanceTime(2 * timer.Interval());
    EXPECT_EQ(run.Attempts.size(), 3u);
    EXPECT_EQ(fakes_.Files.Files[kLogPath], "old\r\n");
    fakes_.Files.ReadOnly.clear();
  }
}

TEST_F(AgentTest, WhileAnErrorBoxIsOpenFurtherErrorsOpenNoOther) {
  Settings({{"SyncMethod", "1"}, {"MinutesTimerInterval", "15"}});
  fakes_.Files.ReadOnly.insert(kLogPath);
  // The user leaves the first box open for a minute: four more attempts fail.
  backend_.QueueStep([this] {
    backend_.AdvanceTime(60 * kSecond);
    EXPECT_TRUE(backend_.AnswerMessageBox(ui::kIdOk));
  });
  Start();
  EXPECT_EQ(Attempts(), 5u);
  EXPECT_EQ(Boxes().size(), 1u);
  // Once it is closed, the next error has its box.
  Advance(15 * kSecond);
  EXPECT_EQ(Boxes().size(), 2u);
}

TEST_F(AgentTest, AnAppendHoldsTheLogAcrossItsReadAndReplace) {
  Settings({{"SyncMethod", "1"}});
  fakes_.Files.Files[kLogPath] = "first\r\n";
  Start();
  std::vector<std::string> log_calls;
  for (const std::string& call : fakes_.Files.Calls) {
    if (call.find("Log.txt") != std::string::npos) log_calls.push_back(call);
  }
  EXPECT_EQ(log_calls, (std::vector<std::string> {"lock " + std::string(kLogPath), "read " + std::string(kLogPath),
                                                  "replace " + std::string(kLogPath), "unlock " + std::string(kLogPath)}));
  EXPECT_EQ(LogLines().size(), 2u);
}

TEST_F(AgentTest, ALogHeldByAnotherAgentOrNotReplacedKeepsItsLines) {
  Settings({{"SyncMethod", "1"}, {"MinutesTimerInterval", "60"}});
  fakes_.Files.Files[kLogPath] = "first\r\n";
  fakes_.Files.Held.insert(kLogPath);
  agent::TForm1& form = Start();
  ASSERT_EQ(Boxes().size(), 1u);
  EXPECT_EQ(Boxes()[0].Text.rfind("Cannot create file \"C:\\Program Files\\Horalink\\Log.txt\". ", 0), 0u);
  fakes_.Files.Held.clear();
  fakes_.Files.ReplacesBeforeFailure = 0;  // a full disk
  Advance(60 * kSecond);
  EXPECT_EQ(Boxes().size(), 2u);
  EXPECT_EQ(LogBytes(), "first\r\n");
  EXPECT_TRUE(form.MinutesTimer.Enabled());
}

// In a folder that refuses new files (a per-machine install, for a standard
// user) the log that is there is held and rewritten in place; a missing one
// cannot be made, which the error box says, and the schedule goes on.
TEST_F(AgentTest, InAFolderThatRefusesNewFilesTheLogThatIsThereIsAppendedInPlace) {
  Settings({{"SyncMethod", "1"}, {"MinutesTimerInterval", "60"}});
  fakes_.Files.RefuseNewFilesIn.insert("C:\\Program Files\\Horalink");
  fakes_.Files.Files[kLogPath] = "first\r\n";
  agent::TForm1& form = Start();
  EXPECT_EQ(LogBytes(), "first\r\n" + platform::Utf8ToAnsi(kSuccessLine) + "\r\n");
  const std::vector<std::string>& calls = fakes_.Files.Calls;
  EXPECT_NE(std::find(calls.begin(), calls.end(), "rewrite " + std::string(kLogPath)), calls.end());
  EXPECT_TRUE(Boxes().empty());

  fakes_.Files.Files.erase(kLogPath);
  Advance(60 * kSecond);
  ASSERT_EQ(Boxes().size(), 1u);
  EXPECT_EQ(Boxes()[0].Text, "Cannot create file \"C:\\Program Files\\Horalink\\Log.txt\". Access is denied.");
  EXPECT_EQ(fakes_.Files.Files.count(kLogPath), 0u);
  EXPECT_TRUE(fakes_.Files.Held.empty());
  EXPECT_TRUE(form.MinutesTimer.Enabled());
}

// A log over its bound is not read into memory: each append and the viewer
// show the error, the log keeps its bytes and the schedule goes on; clearing
// the log from the tray menu makes it usable again.
TEST_F(AgentTest, ALogOverItsBoundShowsItsErrorKeepsItsBytesAndCanBeCleared) {
  Settings({{"SyncMethod", "1"}, {"MinutesTimerInterval", "60"}});
  fakes_.Files.Files[kLogPath] = std::string(agent::kMaxLogFileBytes + 1, 'x');
  agent::TForm1& form = Start();
  const std::string error =
      "Cannot open file \"C:\\Program Files\\Horalink\\Log.txt\". "
      "The file size exceeds the limit allowed and cannot be saved.";
  ASSERT_EQ(Boxes().size(), 1u);
  EXPECT_EQ(Boxes()[0].Text, error);
  EXPECT_TRUE(form.MinutesTimer.Enabled());

  ChooseFromTrayMenu(form.N1);
  ASSERT_EQ(Boxes().size(), 2u);
  EXPECT_EQ(Boxes()[1].Text, error);
  EXPECT_EQ(fakes_.Files.Files[kLogPath].size(), agent::kMaxLogFileBytes + 1);

  ChooseFromTrayMenu(form.N2);
  EXPECT_EQ(LogBytes(), "");
  Advance(60 * kSecond);
  ASSERT_EQ(LogLines().size(), 1u);
  EXPECT_EQ(LogLines()[0], platform::Utf8ToAnsi("09.12.2025  12:01:00  Время успешно синхронизировано"));
  EXPECT_EQ(Boxes().size(), 2u);
}

}  // namespace
}  // namespace horalink::testing
