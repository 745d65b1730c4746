// The Agent's test fixture.
#include "agent_fixture.h"

#include "platform/date_time.h"
#include "platform/exception.h"
#include "platform/text_lines.h"
#include "ui/menu_item.h"

namespace horalink::testing {

std::vector<platform::TIpAddress> HookedNetwork::Resolve(const std::string& host) {
  if (BeforeResolve) BeforeResolve();
  if (FailResolve) throw EIdSocketError("Host not found: " + host);
  return inner_.Resolve(host);
}

AgentTest::AgentTest() {
  // Each attempt ends as soon as the event that started it is over, on
  // virtual time; a test of the windows while an attempt runs turns this off.
  backend_.FinishBackgroundWorkAtOnce(true);
  fakes_.Process.Executable = std::string(kDirectory) + "HoralinkAgent.exe";
  fakes_.Process.CommandLine = "\"" + fakes_.Process.Executable + "\"";
  fakes_.Files.WorkingDirectory = "C:\\Windows\\System32\\";
  StartAt(12, 0, 0);
  network_.BeforeResolve = [this] { attempt_times_.push_back(backend_.Now()); };
  Settings({});
}

void AgentTest::StartAt(int hour, int minute, int second) {
  TSystemTime fields;
  fields.Year = 2025;
  fields.Month = 12;
  fields.Day = 9;
  fields.Hour = static_cast<uint16_t>(hour);
  fields.Minute = static_cast<uint16_t>(minute);
  fields.Second = static_cast<uint16_t>(second);
  clock_ = std::make_unique<VirtualClock>(backend_, EncodeDateTime(fields));
}

void AgentTest::Settings(const std::map<std::string, std::string>& keys) {
  std::map<std::string, std::string> all = {
      {"LastServer", "127.0.0.1"}, {"LastPort", std::to_string(server_.Port())}, {"LastTimeOut", "50"}};
  for (const auto& [key, value] : keys) all[key] = value;
  std::string text = "[Settings]\r\n";
  for (const auto& [key, value] : all) text += key + "=" + value + "\r\n";
  fakes_.Files.Files[kSettingsPath] = text;
}

platform::TServices AgentTest::AgentServices(VirtualClock& clock) {
  platform::TServices services = fakes_.Bundle();
  // The bundle's references cannot be reseated: make a new one with this clock and network.
  return platform::TServices{clock,         clock,          network_,         services.Files,
                             services.Process, services.NewRegistry, services.Shell, services.Formats,
                             services.Windows, services.TimeService, services.Folders, services.Instances,
                             services.WindowsTime, services.ClockFloor};
}

agent::TForm1& AgentTest::Start(const std::string& arguments) {
  if (!arguments.empty()) fakes_.Process.CommandLine += " " + arguments;
  application_.SetTitle(agent::kApplicationTitle);
  application_.SetOneErrorBoxAtATime(true);
  form_ = &application_.CreateForm<agent::TForm1>(AgentServices(*clock_), event_log_);
  // The start-up attempt, if any, runs before the test goes on (unless the
  // test looks at the windows while it runs).
  if (finish_at_once_) backend_.FinishBackgroundWork();
  return *form_;
}

TAgentRun::TAgentRun(AgentTest& test, TLocalDateTime start) : Clock(Backend, start) {
  test.network_.BeforeResolve = [this] { Attempts.push_back(Backend.Now()); };
  Application.SetTitle(agent::kApplicationTitle);
  Application.SetOneErrorBoxAtATime(true);
  Backend.FinishBackgroundWorkAtOnce(true);
  Form = &Application.CreateForm<agent::TForm1>(test.AgentServices(Clock), test.event_log_);
  Backend.FinishBackgroundWork();
}

void AgentTest::ServerSilent() {
  TScriptedReply silent;
  silent.Answer = false;
  server_.SetReply(silent);
}

std::vector<std::string> AgentTest::LogLines() {
  const auto file = fakes_.Files.Files.find(kLogPath);
  if (file == fakes_.Files.Files.end()) return {};
  return platform::SplitLines(file->second);
}

void AgentTest::ChooseFromTrayMenu(ui::TMenuItem& item) {
  backend_.QueueStep([this, &item] { EXPECT_TRUE(backend_.ChooseMenuItem(item)) << item.Name(); });
  ASSERT_TRUE(backend_.RightClickTrayIcon(form_->TrayIcon, ui::TPoint{900, 700}));
}

}  // namespace horalink::testing
