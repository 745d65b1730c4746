// The buttons: manual synchronisation against a scripted server on loopback,
// the Agent's start through the shell, its unload, and save and close.
#include <chrono>
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "configurator_fixture.h"
#include "support/scripted_sntp_server.h"

namespace horalink::configurator {
namespace {

using testing::ScriptedSntpServer;
using testing::TScriptedReply;
using testing::TScriptedTimestamp;

constexpr double kSecondsPerDayCount = 86400.0;
// 2026-06-15 12:00:00.000 local; with the fake's time zone (bias 0) its NTP seconds are whole.
constexpr TLocalDateTime kNoon = 46188.5;
constexpr char kSuccessBox[] = "Время синхронизировано успешно";
constexpr char kFailureBox[] =
    "Время не синхронизировано. Возможно, сейчас сервер времени недоступен. Повторите попытку позже.";
constexpr char kFailureStatus[] = "Время не синхронизировано ";
constexpr char kProgressStatus[] = "Синхронизация с сервером времени...";

uint32_t NtpSecondsOf(TLocalDateTime value) {
  return static_cast<uint32_t>(std::llround((value - 2.0) * kSecondsPerDayCount));
}

class ManualSyncTest : public ConfiguratorTest {
 protected:
  ScriptedSntpServer server_{*fakes_.Network};

  // The port and timeout fields as the user left them, the port unlocked.
  void StartWith(const std::string& port, const std::string& timeout) {
    GivenSettings({"[Settings]", "LockPort=0", "LastPort=" + port, "LastTimeOut=" + timeout});
    Start();
  }
  void StartAgainstServer(const std::string& timeout = "2000") { StartWith(std::to_string(server_.Port()), timeout); }

  bool SyncButtonEnabled() const { return backend_.MirrorOf(form_->Button1).Enabled; }

  // Presses the button; while the exchange runs, the button is disabled and
  // the progress text shows, with no box yet. Then lets the exchange end
  // and, while its box is open, notes the status text and answers OK.
  std::string PressSyncNotingStatusWhileBoxOpen() {
    std::string status_while_open = "(no box)";
    backend_.QueueStep([&] {
      status_while_open = Status();
      backend_.AnswerMessageBox(ui::kIdOk);
    });
    const size_t boxes_before = Boxes().size();
    EXPECT_TRUE(backend_.Click(Form().Button1));
    EXPECT_FALSE(SyncButtonEnabled());
    EXPECT_EQ(Status(), kProgressStatus);
    EXPECT_EQ(Boxes().size(), boxes_before);
    backend_.FinishBackgroundWork();
    EXPECT_TRUE(SyncButtonEnabled());
    EXPECT_EQ(backend_.PendingSteps(), 0u);
    return status_while_open;
  }
};

TEST_F(ManualSyncTest, AUsableReplySetsTheClockThenShowsTheCorrectedTimeAndTheInformationBox) {
  TScriptedReply reply;
  reply.Receive = TScriptedTimestamp{NtpSecondsOf(kNoon) + 10, 0};
  reply.Transmit = TScriptedTimestamp{NtpSecondsOf(kNoon) + 10, 0};
  server_.SetReply(reply);
  StartAgainstServer();
  // Request stamped at noon, reply at noon + 50 us (so one sample pins the
  // offset), the clock set then (read for the rules and again for the set)
  // to that time plus the offset of 9.999975 s, on the next whole
  // millisecond; then the clock reads the corrected time.
  const double reply_at = kNoon + 0.00005 / kSecondsPerDayCount;
  fakes_.Clock.Readings = {kNoon, reply_at, reply_at, reply_at};
  fakes_.Clock.Now = kNoon + 10.05 / kSecondsPerDayCount;

  const std::string status_while_open = PressSyncNotingStatusWhileBoxOpen();
  ASSERT_FALSE(fakes_.Clock.TimesSet.empty());
  EXPECT_EQ(fakes_.Clock.TimesSet.back(), (TSystemTime{2026, 6, 1, 15, 12, 0, 10, 1}));
  EXPECT_EQ(status_while_open, "Время успешно синхронизировано 15.06.2026 в 12:00:10");
  ASSERT_EQ(Boxes().size(), 1u);
  EXPECT_EQ(Boxes()[0].Text, kSuccessBox);
  EXPECT_EQ(Boxes()[0].Caption, "Horalink");
  EXPECT_EQ(Boxes()[0].Flags, ui::kMbOk | ui::kMbIconInformation);
  EXPECT_EQ(Boxes()[0].Owner, Form().Handle());
  // The exchange used the fields on the screen.
  EXPECT_EQ(server_.Requests().size(), 1u);
  // Nothing is written by a synchronisation.
  EXPECT_EQ(SettingsLines(), (std::vector<std::string>{"[Settings]", "LockPort=0",
                                                       "LastPort=" + std::to_string(server_.Port()),
                                                       "LastTimeOut=2000", "SyncMethod=0"}));
}

TEST_F(ManualSyncTest, NoUsableOutcomeGivesTheFailureTextThenTheErrorBox) {
  struct TCase {
    const char* Name;
    void (*Script)(TScriptedReply&, testing::FakeSystemClock&);
  };
  const TCase cases[] = {
      {"silent server", [](TScriptedReply& r, testing::FakeSystemClock&) { r.Answer = false; }},
      {"stratum 0", [](TScriptedReply& r, testing::FakeSystemClock&) { r.Stratum = 0; }},
      {"no right to set the clock", [](TScriptedReply&, testing::FakeSystemClock& c) { c.PrivilegeEnables = false; }},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TScriptedReply reply;
    fakes_.Clock = testing::FakeSystemClock{};
    c.Script(reply, fakes_.Clock);
    server_.SetReply(reply);
    StartAgainstServer("300");
    const size_t boxes_before = Boxes().size();
    EXPECT_EQ(PressSyncNotingStatusWhileBoxOpen(), kFailureStatus);
    ASSERT_EQ(Boxes().size(), boxes_before + 1);
    EXPECT_EQ(Boxes().back().Text, kFailureBox);
    EXPECT_EQ(Boxes().back().Caption, "Horalink");
    EXPECT_EQ(Boxes().back().Flags, ui::kMbOk | ui::kMbIconError);
    EXPECT_EQ(Boxes().back().Owner, Form().Handle());
    EXPECT_TRUE(fakes_.Clock.TimesSet.empty());
    RunToEnd();
  }
}

// A process that cannot enable the privilege has the installed time service
// make the exchange, with the fields on the screen; its answer shows exactly
// as a sync of the program's own would, and nothing is sent from here.
TEST_F(ManualSyncTest, WithoutThePrivilegeTheTimeServiceSyncsAndItsAnswerShowsAsUsual) {
  struct TCase {
    const char* Name;
    bool ServiceAnswer;
    const char* Status;
    const char* Box;
    unsigned Flags;
  };
  const TCase cases[] = {
      {"service set the clock", true, "Время успешно синхронизировано 15.06.2026 в 12:00:10", kSuccessBox,
       ui::kMbOk | ui::kMbIconInformation},
      {"service refused", false, kFailureStatus, kFailureBox, ui::kMbOk | ui::kMbIconError},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    fakes_.Clock = testing::FakeSystemClock{};
    fakes_.Clock.Now = kNoon + 10.05 / kSecondsPerDayCount;
    fakes_.Clock.PrivilegeCanBeEnabled = false;
    fakes_.TimeService = testing::FakeTimeServiceLink{};
    fakes_.TimeService.Installed = true;
    fakes_.TimeService.Answer = c.ServiceAnswer;
    GivenSettings({"[Settings]", "LastServer=time.example", "LockPort=0", "LastPort=10123", "LastTimeOut=750"});
    Start();
    const size_t boxes_before = Boxes().size();

    EXPECT_EQ(PressSyncNotingStatusWhileBoxOpen(), c.Status);
    ASSERT_EQ(Boxes().size(), boxes_before + 1);
    EXPECT_EQ(Boxes().back().Text, c.Box);
    EXPECT_EQ(Boxes().back().Caption, "Horalink");
    EXPECT_EQ(Boxes().back().Flags, c.Flags);
    EXPECT_EQ(fakes_.TimeService.Requests,
              (std::vector<testing::FakeTimeServiceLink::TRequest>{{"time.example", 10123, 750}}));
    EXPECT_TRUE(fakes_.Clock.TimesSet.empty());
    EXPECT_TRUE(fakes_.Clock.Calls.empty());
    RunToEnd();
  }
  EXPECT_TRUE(server_.Requests().empty());
}

// With the privilege, the service is not asked even when installed: the
// program syncs with the server itself.
TEST_F(ManualSyncTest, WithThePrivilegeTheServiceIsNotAsked) {
  server_.SetReply(TScriptedReply{});
  fakes_.TimeService.Installed = true;
  fakes_.TimeService.Answer = false;
  StartAgainstServer();
  EXPECT_EQ(PressSyncNotingStatusWhileBoxOpen().rfind("Время успешно синхронизировано ", 0), 0u);
  EXPECT_EQ(server_.Requests().size(), 1u);
  EXPECT_TRUE(fakes_.TimeService.Requests.empty());
  EXPECT_FALSE(fakes_.Clock.TimesSet.empty());
}

TEST_F(ManualSyncTest, FieldsThatAreNotIntegersEndTheHandlerBeforeAnyExchange) {
  struct TCase {
    const char* Port;
    const char* Timeout;
    const char* Message;
  };
  const TCase cases[] = {
      {"", "1000", "'' is not a valid integer value."},
      {"12ab", "1000", "'12ab' is not a valid integer value."},
      {"123", "", "'' is not a valid integer value."},
      {"1 2", "-", "'1 2' is not a valid integer value."},  // the port is converted first
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::string(c.Port) + "/" + c.Timeout);
    StartWith(c.Port, c.Timeout);
    const std::string status = Status();
    const size_t boxes_before = Boxes().size();
    ASSERT_TRUE(backend_.Click(Form().Button1));
    ASSERT_EQ(Boxes().size(), boxes_before + 1);
    EXPECT_EQ(Boxes().back().Text, c.Message);
    EXPECT_EQ(Boxes().back().Caption, "Horalink v1.0");
    EXPECT_EQ(Boxes().back().Flags, ui::kMbOk | ui::kMbIconError);
    EXPECT_EQ(Status(), status);
    EXPECT_TRUE(SyncButtonEnabled());
    EXPECT_EQ(backend_.UnfinishedBackgroundWork(), 0u) << "nothing started";
    EXPECT_TRUE(server_.Requests().empty());
    RunToEnd();
  }
}

TEST_F(ManualSyncTest, APortAboveTheLargestIsRefusedInRussianBeforeAnyExchange) {
  StartWith("70000", "1000");
  const std::string status = Status();
  ASSERT_TRUE(backend_.Click(Form().Button1));
  ASSERT_EQ(Boxes().size(), 1u);
  EXPECT_EQ(Boxes()[0].Text, "Неверное значение в поле \"Порт:\". Введите целое число от 1 до 65535.");
  EXPECT_EQ(Status(), status);
  EXPECT_TRUE(SyncButtonEnabled());
  EXPECT_EQ(backend_.UnfinishedBackgroundWork(), 0u);
  EXPECT_TRUE(server_.Requests().empty());
}

// While the exchange waits for a silent server the window answers: another
// button works, and the disabled sync button cannot start a second exchange.
TEST_F(ManualSyncTest, DuringASyncTheWindowAnswersAndTheSyncButtonCannotBePressedAgain) {
  TScriptedReply silent;
  silent.Answer = false;
  server_.SetReply(silent);
  StartAgainstServer("500");
  ASSERT_TRUE(backend_.Click(Form().Button1));
  EXPECT_FALSE(backend_.Click(Form().Button1));
  EXPECT_TRUE(backend_.PressAccessKey(Form(), U'С'));  // the key reaches the form; the button ignores it
  ASSERT_TRUE(backend_.Click(Form().Button4));
  EXPECT_EQ(Status(), "Horalink Agent не запущен");
  EXPECT_EQ(backend_.UnfinishedBackgroundWork(), 1u);

  backend_.FinishBackgroundWork();
  EXPECT_EQ(Status(), kFailureStatus);
  ASSERT_EQ(Boxes().size(), 1u);
  EXPECT_EQ(Boxes()[0].Text, kFailureBox);
  EXPECT_EQ(server_.Requests().size(), 1u);
  EXPECT_TRUE(SyncButtonEnabled());
}

// The window closed while the exchange runs: the settings are written as
// usual, the exchange ends unseen, and no box or text comes after the window.
TEST_F(ManualSyncTest, ClosingTheWindowDuringASyncShowsNothingAfterwards) {
  TScriptedReply silent;
  silent.Answer = false;
  server_.SetReply(silent);
  StartAgainstServer("500");
  ASSERT_TRUE(backend_.Click(Form().Button1));
  ASSERT_TRUE(backend_.PressCloseBox(Form()));
  RunToEnd();
  EXPECT_TRUE(application_->Forms().empty());
  EXPECT_EQ(backend_.UnfinishedBackgroundWork(), 1u) << "the exchange still runs after the window is gone";

  backend_.FinishBackgroundWork();
  EXPECT_EQ(backend_.UnfinishedBackgroundWork(), 0u);
  EXPECT_TRUE(Boxes().empty());
  EXPECT_EQ(server_.Requests().size(), 1u);
  EXPECT_TRUE(fakes_.Clock.TimesSet.empty());
  const std::vector<std::string> lines = SettingsLines();
  EXPECT_NE(std::find(lines.begin(), lines.end(), "LastTimeOut=500"), lines.end());
}

// The box after a sync holds the window: while it is open, neither "Сохранить
// и закрыть", nor the close box, nor the sync button does anything; once it
// is answered the window works again.
TEST_F(ManualSyncTest, TheBoxAfterASyncHoldsTheWindowUntilItIsAnswered) {
  TScriptedReply silent;
  silent.Answer = false;
  server_.SetReply(silent);
  StartAgainstServer("300");
  std::vector<std::string> worked_while_open;
  backend_.QueueStep([&] {
    if (backend_.Click(Form().Button2)) worked_while_open.push_back("save and close");
    if (backend_.PressCloseBox(Form())) worked_while_open.push_back("close box");
    if (backend_.Click(Form().Button1)) worked_while_open.push_back("sync");
    EXPECT_TRUE(backend_.AnswerMessageBox(ui::kIdOk));
  });
  ASSERT_TRUE(backend_.Click(Form().Button1));
  backend_.FinishBackgroundWork();
  ASSERT_EQ(Boxes().size(), 1u);
  EXPECT_EQ(Boxes()[0].Text, kFailureBox);
  EXPECT_EQ(Boxes()[0].Owner, Form().Handle());
  EXPECT_EQ(worked_while_open, std::vector<std::string>{});
  EXPECT_FALSE(application_->Terminated());
  EXPECT_EQ(server_.Requests().size(), 1u);
  EXPECT_EQ(backend_.UnfinishedBackgroundWork(), 0u);

  ASSERT_TRUE(backend_.Click(Form().Button2));
  EXPECT_TRUE(application_->Terminated());
}

// A zero timeout would never end a wait for a silent server: it is refused.
TEST_F(ManualSyncTest, AZeroTimeoutIsRefusedAndTheWindowAnswers) {
  TScriptedReply silent;
  silent.Answer = false;
  server_.SetReply(silent);
  StartAgainstServer("0");
  ASSERT_TRUE(backend_.Click(Form().Button1));
  ASSERT_EQ(Boxes().size(), 1u);
  EXPECT_EQ(Boxes()[0].Text,
            "Неверное значение в поле \"Время ожидания ответа: … мс\". Введите целое число от 1 до 9999.");
  EXPECT_EQ(Form().ActiveControl(), &Form().Edit3);
  EXPECT_TRUE(server_.Requests().empty());
  ASSERT_TRUE(backend_.Click(Form().Button4));
  EXPECT_EQ(Status(), "Horalink Agent не запущен");
}

TEST_F(ConfiguratorTest, StartAgentOpensItFromTheProgramsDirectoryEachTime) {
  Start();
  const std::vector<std::string> settings_before = SettingsLines();
  ASSERT_TRUE(backend_.Click(Form().Button3));
  ASSERT_TRUE(backend_.PressAccessKey(Form(), U'з'));
  const testing::TShellCall expected{Form().Handle(), "open", "C:\\Program Files\\Horalink\\HoralinkAgent.exe", "",
                                     "", 1};
  EXPECT_EQ(fakes_.Shell.Calls, (std::vector<testing::TShellCall>{expected, expected}));
  EXPECT_EQ(SettingsLines(), settings_before);
  EXPECT_TRUE(Boxes().empty());
}

TEST_F(ConfiguratorTest, UnloadEndsTheRunningAgentsOrSaysNoneRuns) {
  Start();
  fakes_.Windows.OpenWindows["HoralinkAgentTrayWindow"] = 2;
  ASSERT_TRUE(backend_.PressAccessKey(Form(), U'в'));
  EXPECT_EQ(Status(), "Horalink Agent выгружен");
  ASSERT_TRUE(backend_.Click(Form().Button4));
  EXPECT_EQ(Status(), "Horalink Agent не запущен");
  EXPECT_EQ(fakes_.Windows.Requests,
            (std::vector<std::string>{"HoralinkAgentTrayWindow", "HoralinkAgentTrayWindow"}));
  EXPECT_TRUE(Boxes().empty());
}

// The save comes before the end, so that a failed one can keep the window;
// the window's destruction then writes nothing more.
TEST_F(ConfiguratorTest, SaveAndCloseWritesTheSettingsThenEndsTheProgram) {
  Start();
  ASSERT_TRUE(backend_.PressAccessKey(Form(), U'А'));
  EXPECT_TRUE(application_->Terminated());
  EXPECT_EQ(SettingsLines().size(), 14u);
  const size_t calls = fakes_.Files.Calls.size();
  RunToEnd();
  EXPECT_EQ(SettingsLines().size(), 14u);
  EXPECT_EQ(fakes_.Files.Calls.size(), calls);
}

}  // namespace
}  // namespace horalink::configurator
