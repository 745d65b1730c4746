// The installed Configurator: the machine's settings in ProgramData, every
// sync through the time service, and saving by an elevated start of itself
// where this user may not write the settings.
#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "configurator_fixture.h"
#include "settings/carried_settings.h"
#include "support/scripted_sntp_server.h"

namespace horalink::configurator {
namespace {

using platform::TElevatedStartOutcome;
using platform::TRegistryRoot;

constexpr char kMachineKey[] = "SOFTWARE\\Horalink";
constexpr char kMachineSettings[] = "C:\\ProgramData\\Horalink\\Settings.ini";
constexpr char kProgram[] = "C:\\Program Files\\Horalink\\Horalink.exe";
constexpr char kAdministratorSaves[] = "Для сохранения настроек нужны права администратора";

class InstalledConfiguratorTest : public ConfiguratorTest {
 protected:
  // The package recorded the program's folder (as it writes it: trailing backslash).
  void Installed() {
    fakes_.Registry.Keys[{TRegistryRoot::LocalMachine, kMachineKey}]["InstallFolder"] = "C:\\Program Files\\Horalink\\";
  }
  void GivenMachineSettings(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\r\n";
    fakes_.Files.Files[kMachineSettings] = text;
  }
  std::string MachineSettings() const { return fakes_.Files.Files.at(kMachineSettings); }
  // A standard user: the settings file and the machine's keys are not theirs
  // to change, nor the clock.
  void StandardUser() {
    fakes_.Files.ReadOnly.insert(kMachineSettings);
    fakes_.Registry.LocalMachineRefuses = true;
    fakes_.Clock.PrivilegeCanBeEnabled = false;
  }
  bool Shield() const { return backend_.MirrorOf(form_->Button2).ElevationShield; }
  bool AnyRegistryWrite() const {
    return std::any_of(fakes_.Registry.Calls.begin(), fakes_.Registry.Calls.end(),
                       [](const std::string& call) { return call.rfind("WriteString", 0) == 0; });
  }
};

// The settings are the machine's; the shield is on "Save and close" exactly
// when this user cannot write them, found by trying the file. A portable
// copy never shows it.
TEST_F(InstalledConfiguratorTest, TheShieldShowsWhereTheSettingsCannotBeWritten) {
  struct TCase {
    const char* Name;
    bool Installed;
    bool FileReadOnly;
    bool Shield;
  };
  const TCase cases[] = {
      {"installed, an administrator", true, false, false},
      {"installed, a standard user", true, true, true},
      {"portable, whatever the file", false, true, false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    fakes_.Registry = testing::FakeRegistry {};
    fakes_.Files.ReadOnly.clear();
    if (c.Installed) Installed();
    GivenMachineSettings({"[Settings]", "LastServer=machine.example", "SyncMethod=0"});
    GivenSettings({"[Settings]", "LastServer=beside.example", "SyncMethod=0"});
    if (c.FileReadOnly) fakes_.Files.ReadOnly.insert(c.Installed ? kMachineSettings : kSettingsPath);
    Start();
    EXPECT_EQ(Form().Edit1.Text(), c.Installed ? "machine.example" : "beside.example");
    EXPECT_EQ(Shield(), c.Shield);
    EXPECT_EQ(Form().SettingsWritable(), !c.Shield);
    if (c.Shield) {
      EXPECT_EQ(Status(), kAdministratorSaves);
      EXPECT_TRUE(Boxes().empty());
    }
    if (c.Installed) application_->Terminate();
    RunToEnd();
  }
}

// Installed, the manual sync goes through the time service whether the
// Configurator runs elevated or not, so the allow-list, the refusal of local
// answerers and the bounds hold for whoever presses the button. A portable
// copy with the right to set the clock still syncs itself.
TEST_F(InstalledConfiguratorTest, InstalledEverySyncGoesThroughTheService) {
  struct TCase {
    const char* Name;
    bool Installed;
    bool Privilege;
    bool ThroughService;
  };
  const TCase cases[] = {
      {"installed, elevated", true, true, true},
      {"installed, standard user", true, false, true},
      {"portable, elevated", false, true, false},
  };
  testing::ScriptedSntpServer server(*fakes_.Network);
  server.SetReply(testing::TScriptedReply {});
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    fakes_.Registry = testing::FakeRegistry {};
    fakes_.TimeService = testing::FakeTimeServiceLink {};
    fakes_.TimeService.Installed = true;
    fakes_.Clock.PrivilegeCanBeEnabled = c.Privilege;
    if (c.Installed) Installed();
    const std::string port = std::to_string(server.Port());
    const std::vector<std::string> lines = {"[Settings]", "LastServer=127.0.0.1", "LockPort=0", "LastPort=" + port,
                                            "LastTimeOut=900"};
    GivenMachineSettings(lines);
    GivenSettings(lines);
    const size_t server_requests = server.Requests().size();
    Start();
    backend_.QueueStep([&] { backend_.AnswerMessageBox(ui::kIdOk); });
    ASSERT_TRUE(backend_.Click(Form().Button1));
    backend_.FinishBackgroundWork();
    if (c.ThroughService) {
      EXPECT_EQ(fakes_.TimeService.Requests,
                (std::vector<testing::FakeTimeServiceLink::TRequest> {{"127.0.0.1", server.Port(), 900}}));
      EXPECT_EQ(server.Requests().size(), server_requests);
    } else {
      EXPECT_TRUE(fakes_.TimeService.Requests.empty());
      EXPECT_EQ(server.Requests().size(), server_requests + 1);
    }
    application_->Terminate();
    RunToEnd();
  }
}

// A standard user's window: what they type and the mode they choose show,
// nothing is written and no box comes; "Save and close" starts the
// Configurator elevated, by its full path, with those values on its command
// line. Declining the prompt keeps the window and the values.
TEST_F(InstalledConfiguratorTest, AStandardUsersSaveAsksForAnAdministratorWithTheTypedValues) {
  Installed();
  StandardUser();
  GivenMachineSettings({"[Settings]", "LastServer=machine.example", "LastPort=123", "LockPort=1", "SyncMethod=0"});
  const std::string before = MachineSettings();
  fakes_.Shell.ElevatedOutcome = TElevatedStartOutcome::Declined;
  Start();
  ASSERT_TRUE(backend_.TypeText(Form().Edit1, std::string(15, '\b') + "ntp \"мой\".example"));
  ASSERT_TRUE(backend_.Click(Form().CheckBox1));  // unlock the port
  ASSERT_TRUE(backend_.TypeText(Form().Edit2, std::string(3, '\b') + "5123"));
  ASSERT_TRUE(backend_.Click(Form().RadioButton2));
  EXPECT_TRUE(Form().RadioButton2.Checked());
  EXPECT_EQ(Status(), "Режим синхронизации \"Каждый час\" будет включен после сохранения с правами администратора");
  EXPECT_TRUE(Boxes().empty());
  EXPECT_FALSE(AnyRegistryWrite());

  ASSERT_TRUE(backend_.Click(Form().Button2));
  ASSERT_EQ(fakes_.Shell.ElevatedCalls.size(), 1u);
  const testing::TElevatedCall& call = fakes_.Shell.ElevatedCalls[0];
  EXPECT_EQ(call.File, kProgram);
  EXPECT_EQ(call.Owner, Form().Handle());
  const std::optional<settings::TCarriedSettings> carried = settings::ParseCarriedSettings(call.Parameters);
  ASSERT_TRUE(carried.has_value());
  EXPECT_EQ(*settings::FindCarried(*carried, "LastServer"), "ntp \"мой\".example");
  EXPECT_EQ(*settings::FindCarried(*carried, "LastPort"), "5123");
  EXPECT_EQ(*settings::FindCarried(*carried, "LockPort"), "0");
  EXPECT_EQ(*settings::FindCarried(*carried, "SyncMethod"), "2");
  EXPECT_EQ(carried->size(), 13u);  // every key the Configurator writes

  // Declined: the window stays with its values.
  EXPECT_FALSE(application_->Terminated());
  EXPECT_EQ(Status(), "Настройки не сохранены: запуск с правами администратора отменен");
  EXPECT_EQ(Form().Edit1.Text(), "ntp \"мой\".example");
  EXPECT_TRUE(Boxes().empty());

  // The elevated one ends without saving: still here, and saying so.
  fakes_.Shell.ElevatedOutcome = TElevatedStartOutcome::Started;
  fakes_.Shell.ElevatedExitCode = kExitSettingsNotSaved;
  ASSERT_TRUE(backend_.Click(Form().Button2));
  EXPECT_FALSE(backend_.MirrorOf(Form().Button2).Enabled);
  EXPECT_EQ(Status(), "Сохранение настроек с правами администратора...");
  backend_.FinishBackgroundWork();
  EXPECT_FALSE(application_->Terminated());
  EXPECT_TRUE(backend_.MirrorOf(Form().Button2).Enabled);
  EXPECT_EQ(Status(), "Настройки не сохранены");

  // It saved: this window closes, writing nothing itself.
  fakes_.Shell.ElevatedExitCode = kExitSettingsSaved;
  ASSERT_TRUE(backend_.Click(Form().Button2));
  backend_.FinishBackgroundWork();
  EXPECT_TRUE(application_->Terminated());
  RunToEnd();
  EXPECT_EQ(fakes_.Shell.ElevatedCalls.size(), 3u);
  EXPECT_EQ(MachineSettings(), before);
  EXPECT_FALSE(AnyRegistryWrite());
  EXPECT_TRUE(Boxes().empty());
}

TEST_F(InstalledConfiguratorTest, AnElevatedStartThatFailsSaysWhyInOneBox) {
  Installed();
  StandardUser();
  GivenMachineSettings({"[Settings]", "SyncMethod=0"});
  fakes_.Shell.ElevatedOutcome = TElevatedStartOutcome::Failed;
  Start();
  ASSERT_TRUE(backend_.Click(Form().Button2));
  ASSERT_EQ(Boxes().size(), 1u);
  EXPECT_EQ(Boxes()[0].Text,
            "Не удалось запустить конфигуратор с правами администратора: The system cannot find the file specified.");
  EXPECT_FALSE(application_->Terminated());
  application_->Terminate();
  RunToEnd();
}

// The elevated start that carries a user's values: what the attack carries
// (another server and port, an hourly mode registered for all users).
class CarriedStartTest : public InstalledConfiguratorTest {
 protected:
  static constexpr char kCarriedStatus[] =
      "Настройки пользователя будут сохранены только кнопкой \"Сохранить и закрыть\"";

  void SetUp() override {
    Installed();
    fakes_.Registry.Keys[{TRegistryRoot::LocalMachine, kMachineKey}]["AllowedServers"] = "machine.example";
    GivenMachineSettings({"[Settings]", "LastServer=machine.example", "LastPort=123", "LockPort=1", "SyncMethod=0",
                          "RegAllUsers=0"});
    before_ = MachineSettings();
    Carry({{"LastServer", "evil.bars.test"}, {"LastPort", "4444"}, {"LockPort", "0"}, {"SyncMethod", "2"},
           {"RegAllUsers", "1"}});
  }
  void Carry(const settings::TCarriedSettings& carried) {
    fakes_.Process.CommandLine = std::string("\"") + kProgram + "\" " + settings::FormatCarriedSettings(carried);
  }
  // Runs the program as its entry point does, the administrator doing what
  // the step does with the main window; returns the exit code.
  int RunCarried(const std::function<void(TForm1& form)>& administrator) {
    application_ = std::make_unique<ui::TApplication>(backend_);
    backend_.QueueStep([&] { administrator(static_cast<TForm1&>(*application_->MainForm())); });
    return RunProgram(*application_, fakes_.Bundle());
  }
  std::optional<std::string> AllowedServers() const {
    return fakes_.Registry.Value(TRegistryRoot::LocalMachine, kMachineKey, "AllowedServers");
  }
  // Nothing of the machine's changed: the file, either Run value, the list.
  void ExpectNothingWritten() const {
    EXPECT_EQ(MachineSettings(), before_);
    EXPECT_FALSE(AnyRegistryWrite());
    EXPECT_EQ(RunValue(TRegistryRoot::LocalMachine), std::nullopt);
    EXPECT_EQ(RunValue(TRegistryRoot::CurrentUser), std::nullopt);
    EXPECT_EQ(AllowedServers(), "machine.example");
  }

  std::string before_;
};

// The window shows what the user carried over the file's values and writes
// nothing as it opens: the carried mode is selected, not applied. Choosing
// another mode applies nothing either. Closing it by any way but the save
// button is how the administrator declines: nothing is written, no box
// comes, and the exit code tells the user's window so.
TEST_F(CarriedStartTest, ClosingTheWindowAnyOtherWayThanTheSaveButtonWritesNothing) {
  struct TCase {
    const char* Name;
    std::function<void(TForm1& form)> Close;
  };
  const TCase cases[] = {
      {"WM_CLOSE or the close box", [this](TForm1& form) { ASSERT_TRUE(backend_.PressCloseBox(form)); }},
      {"Alt+F4 or the close command",
       [this](TForm1& form) { ASSERT_TRUE(backend_.ChooseSystemCommand(form, ui::kScClose)); }},
      {"the session ends: destroyed unclosed", [this](TForm1& /*form*/) { backend_.EndSession(*application_); }},
      {"the program is ended", [this](TForm1& /*form*/) { application_->Terminate(); }},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    bool ran = false;
    EXPECT_EQ(RunCarried([&](TForm1& form) {
                EXPECT_EQ(form.Edit1.Text(), "evil.bars.test");
                EXPECT_EQ(form.Edit2.Text(), "4444");
                EXPECT_TRUE(form.CheckBox2.Checked());
                EXPECT_TRUE(form.RadioButton2.Checked());
                EXPECT_FALSE(backend_.MirrorOf(form.Button2).ElevationShield);
                EXPECT_EQ(backend_.MirrorOf(form.StatusBar1).Text, kCarriedStatus);
                ExpectNothingWritten();
                ASSERT_TRUE(backend_.Click(form.RadioButton4));
                EXPECT_EQ(backend_.MirrorOf(form.StatusBar1).Text,
                          "Режим синхронизации \"При загрузке системы\" будет включен после сохранения");
                ExpectNothingWritten();
                ASSERT_TRUE(backend_.TypeText(form.Edit1, ";typed.example"));
                c.Close(form);
                ran = true;
              }),
              kExitSettingsNotSaved);
    EXPECT_TRUE(ran);
    ExpectNothingWritten();
    EXPECT_TRUE(Boxes().empty());
  }
}

// The save button writes what the window shows, stores the selected mode and
// sets the autostart value under the root the window shows, and ends with
// kExitSettingsSaved. A server and port the user carried are not the
// administrator's typing: nothing joins the list of allowed servers, and no
// question comes.
TEST_F(CarriedStartTest, TheSaveButtonSavesTheCarriedValuesButAllowsNoCarriedServer) {
  bool ran = false;
  EXPECT_EQ(RunCarried([&](TForm1& form) {
              ExpectNothingWritten();
              ran = true;
              ASSERT_TRUE(backend_.Click(form.Button2));
            }),
            kExitSettingsSaved);
  EXPECT_TRUE(ran);
  const std::string saved = MachineSettings();
  for (const char* line : {"LastServer=evil.bars.test\r\n", "LastPort=4444\r\n", "LockPort=0\r\n",
                           "RegAllUsers=1\r\n", "SyncMethod=2\r\n"}) {
    EXPECT_NE(saved.find(line), std::string::npos) << line;
  }
  EXPECT_EQ(RunValue(TRegistryRoot::LocalMachine), std::string(kAgentCommand));
  EXPECT_EQ(RunValue(TRegistryRoot::CurrentUser), std::nullopt);
  EXPECT_EQ(AllowedServers(), "machine.example");
  EXPECT_TRUE(Boxes().empty());
}

// Before a server the administrator typed joins the list, he is asked about
// it alone, the entry in full (however long, past the field's width), with
// No the default: Enter or no answer declines. Carried names are never asked
// about, nor one already allowed; the port typed goes with the names.
TEST_F(CarriedStartTest, EachServerTheAdministratorTypesIsAskedAboutInFullWithNoTheDefault) {
  const std::string hidden = std::string(120, 'x') + ".example";
  // The user's own list, the long name last, past the field's visible width.
  Carry({{"LastServer", "evil.bars.test;" + hidden}, {"LastPort", "4444"}, {"LockPort", "0"}});
  fakes_.Registry.Keys[{TRegistryRoot::LocalMachine, kMachineKey}]["AllowedServers"] = "machine.example;b.example:1123";
  const std::string long_name = "ntp." + std::string(150, 'a') + ".example";
  EXPECT_EQ(RunCarried([&](TForm1& form) {
              ASSERT_TRUE(backend_.TypeText(form.Edit1, ";c.example;" + long_name + ";b.example"));
              ASSERT_TRUE(backend_.TypeText(form.Edit2, std::string(4, '\b') + "1123"));
              // Yes to the first question; the second left to its default.
              backend_.QueueStep([&] { EXPECT_TRUE(backend_.AnswerMessageBox(ui::kIdYes)); });
              ASSERT_TRUE(backend_.Click(form.Button2));
            }),
            kExitSettingsSaved);
  const std::string entries[] = {"c.example:1123", long_name + ":1123"};
  ASSERT_EQ(Boxes().size(), 2u);
  for (size_t i = 0; i < 2; ++i) {
    SCOPED_TRACE(entries[i]);
    EXPECT_EQ(Boxes()[i].Text, "Разрешить службе времени сервер \"" + entries[i] +
                                   "\"? Служба будет ставить по нему часы компьютера для всех пользователей.");
    EXPECT_EQ(Boxes()[i].Caption, "Horalink");
    EXPECT_EQ(Boxes()[i].Flags, ui::kMbYesNo | ui::kMbIconQuestion | ui::kMbDefButton2);
  }
  EXPECT_EQ(Boxes()[0].Answer, ui::kIdYes);
  EXPECT_EQ(Boxes()[1].Answer, ui::kIdNo);
  EXPECT_EQ(AllowedServers(), "machine.example;b.example:1123;c.example:1123");
}

// A command line that is not right is not shown: the file's values are.
TEST_F(InstalledConfiguratorTest, ABadCommandLineShowsTheFilesValues) {
  Installed();
  GivenMachineSettings({"[Settings]", "LastServer=machine.example", "SyncMethod=0"});
  fakes_.Process.CommandLine = std::string("\"") + kProgram + "\" /save LastServer=x LastServer=y";
  Start();
  EXPECT_EQ(Form().Edit1.Text(), "machine.example");
  EXPECT_TRUE(Form().RadioButton6.Checked());
  application_->Terminate();
  RunToEnd();
}

// A standard user's window that closes writes nothing and shows no box.
TEST_F(InstalledConfiguratorTest, AStandardUsersWindowClosesWithoutWritingOrABox) {
  Installed();
  StandardUser();
  GivenMachineSettings({"[Settings]", "LastServer=machine.example", "SyncMethod=1"});
  const std::string before = MachineSettings();
  application_ = std::make_unique<ui::TApplication>(backend_);
  backend_.QueueStep([&] {
    TForm1& form = static_cast<TForm1&>(*application_->MainForm());
    EXPECT_TRUE(form.RadioButton1.Checked());
    EXPECT_EQ(backend_.MirrorOf(form.StatusBar1).Text, kAdministratorSaves);
    backend_.ChooseSystemCommand(form, ui::kScClose);
  });
  EXPECT_EQ(RunProgram(*application_, fakes_.Bundle()), kExitSettingsNotSaved);
  EXPECT_EQ(MachineSettings(), before);
  EXPECT_TRUE(Boxes().empty());
  EXPECT_FALSE(AnyRegistryWrite());
}

}  // namespace
}  // namespace horalink::configurator
