// TForm1: layout, loading and saving the settings, the schedule modes, the
// buttons and the system-menu command.
#include "configurator/main_form.h"

#include <algorithm>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "configurator/about_form.h"
#include "platform/date_time.h"
#include "platform/exception.h"
#include "platform/file_system.h"
#include "platform/registry.h"
#include "platform/shell.h"
#include "product/agent_window_class.h"
#include "product/product_info.h"
#include "product/sync_result_texts.h"
#include "settings/integer_text.h"
#include "settings/settings_keys.h"
#include "sync/sample_plan.h"
#include "sync/server_list.h"
#include "time_service_link/time_service_policy.h"
#include "time_service_link/time_service_protocol.h"

namespace horalink::configurator {
namespace {

namespace setting = settings::configurator;

constexpr auto& kRunKey = product::kAutostartRunKey;
using product::kAgentFileName;
using product::kAutostartValueName;
const std::string kStandardPort(setting::LastPort.Default);
constexpr char kMessageBoxCaption[] = HORALINK_PRODUCT_NAME;
constexpr char kSyncProgressStatus[] = "Синхронизация с сервером времени...";
// Where this user may not write the machine's settings.
constexpr char kAdministratorSavesStatus[] = "Для сохранения настроек нужны права администратора";
constexpr char kAdministratorSavingStatus[] = "Сохранение настроек с правами администратора...";
constexpr char kElevationDeclinedStatus[] = "Настройки не сохранены: запуск с правами администратора отменен";
constexpr char kNotSavedStatus[] = "Настройки не сохранены";
constexpr char kCannotStartElevated[] = "Не удалось запустить конфигуратор с правами администратора: ";
// How often a wait for the elevated Configurator looks whether its window is gone.
constexpr int kElevatedLookMs = 250;
// The standard port, put on the time service's list unless a port was typed.
constexpr int kStandardPortNumber = platform::kStandardNtpPort;

// Edit fields: position in the parent, and the typing limit (0: none).
void Place(ui::TEdit& edit, int left, int top, int width, int height, int max_length) {
  edit.SetBounds(left, top, width, height);
  edit.SetMaxLength(max_length);
}

// A label sized to its text.
void Place(ui::TLabel& label, int left, int top, const char* caption) {
  label.SetBounds(left, top, 0, 0);
  label.SetCaption(caption);
}

// A label of fixed size.
void PlaceFixed(ui::TLabel& label, int left, int top, int width, int height, const char* caption) {
  label.SetAutoSize(false);
  label.SetBounds(left, top, width, height);
  label.SetCaption(caption);
}

template <class TCaptioned>
void Place(TCaptioned& control, int left, int top, int width, int height, const char* caption) {
  control.SetBounds(left, top, width, height);
  control.SetCaption(caption);
}

// Deletes the autostart value under the local machine's Run key, then under
// the current user's, as far as the rights allow.
void DeleteAutostartValues(platform::IRegistry& registry) {
  registry.OpenKey(platform::TRegistryRoot::LocalMachine, kRunKey);
  registry.DeleteValue(kAutostartValueName);
  registry.OpenKey(platform::TRegistryRoot::CurrentUser, kRunKey);
  registry.DeleteValue(kAutostartValueName);
}

}  // namespace

TForm1::TForm1(ui::TApplication& application, const platform::TServices& services)
    : TForm(application, "Form1"), services_(services) {
  SetCaption(HORALINK_PRODUCT_NAME " v" HORALINK_VERSION " - Конфигуратор");
  SetClientSize(475, 424);
  SetBorderStyle(ui::TFormBorderStyle::Single);
  SetBorderIcons(ui::TBorderIcons{.SystemMenu = true, .Minimize = true, .Maximize = false});
  SetPosition(ui::TFormPosition::ScreenCenter);
  SetFont(ui::TFont{"Tahoma", 11, false});

  Place(GroupBox1, 9, 8, 217, 153, "Настройки соединения");
  Place(Label1, 10, 26, "Сервер времени:");
  Place(Edit1, 102, 23, 103, 21, 0);
  Edit1.SetText(std::string(setting::LastServer.Default));
  Place(Label2, 10, 58, "Порт:");
  Place(Edit2, 50, 55, 46, 21, 6);
  Edit2.SetText(std::string(setting::LastPort.Default));
  Place(CheckBox1, 108, 57, 97, 17, "Стандартный");
  Place(Label3, 10, 88, "Время ожидания ответа:");
  Place(Edit3, 143, 85, 40, 21, 4);
  Edit3.SetText(std::string(setting::LastTimeOut.Default));
  Place(Label4, 189, 88, "мс");

  Place(GroupBox2, 232, 8, 235, 153, "Выполнять синхронизацию");
  Place(RadioButton1, 16, 25, 65, 17, "Каждые");
  Place(Edit4, 80, 23, 41, 21, 5);
  Edit4.SetText(std::string(setting::MinutesTimerInterval.Default));
  Place(Label5, 127, 26, "секунд");
  Place(RadioButton2, 16, 50, 161, 17, "Каждый час");
  Place(RadioButton3, 16, 75, 105, 17, "Каждый день в");
  Place(Edit5, 120, 73, 25, 21, 2);
  Edit5.SetText(std::string(setting::SyncHours.Default));
  Place(Label6, 149, 76, "ч.");
  Place(Edit6, 165, 73, 25, 21, 2);
  Edit6.SetText(std::string(setting::SyncMinutes.Default));
  Place(Label7, 196, 76, "мин.");
  Place(RadioButton4, 16, 100, 161, 17, "При загрузке системы");
  Place(RadioButton6, 16, 127, 209, 16, "Вручную из конфигуратора");

  Place(GroupBox3, 8, 167, 459, 154, "Настройки агента");
  Place(CheckBox2, 11, 24, 376, 17, "Добавлять агента в автозагрузку для всех пользователей");
  CheckBox2.SetChecked(setting::RegAllUsers.Default);
  Place(CheckBox3, 11, 47, 376, 17, "Показывать значок агента в системном лотке");
  CheckBox3.SetChecked(setting::ShowTrayIcon.Default);
  Place(CheckBox4, 11, 70, 431, 17, "Фиксировать события агента в файле отчета");
  CheckBox4.SetChecked(setting::Log.Default);
  PlaceFixed(Label8, 11, 95, 376, 13, "Интервал мигания значка в системном лотке при ошибке синхронизации:");
  Place(Edit7, 387, 92, 28, 21, 2);
  Edit7.SetText(std::string(setting::FlashInterval.Default));
  Place(Label9, 421, 95, "сек.");
  PlaceFixed(Label10, 11, 119, 162, 13, "Число строк в файле отчета:");
  Place(Edit8, 170, 117, 48, 21, 5);
  Edit8.SetText(std::string(setting::LogStrQty.Default));

  Place(Button3, 117, 338, 159, 25, "&Запустить " HORALINK_AGENT_NAME);
  Place(Button1, 308, 338, 159, 25, "&Синхронизировать сейчас");
  Place(Button4, 117, 369, 159, 25, "&Выгрузить " HORALINK_AGENT_NAME);
  Place(Button2, 308, 369, 159, 25, "Сохранить и з&акрыть");
  Button2.SetDefault(true);
  StatusBar1.SetBounds(0, 405, 475, 19);

  // Handlers are attached once the initial state is in place, so that
  // setting it runs none of them.
  CheckBox1.OnClick = [this](ui::TComponent& sender) { CheckBox1Click(sender); };
  Edit2.OnKeyPress = [this](ui::TComponent& sender, char32_t& key) { Edit2KeyPress(sender, key); };
  Edit3.OnKeyPress = [this](ui::TComponent& sender, char32_t& key) { Edit3KeyPress(sender, key); };
  Edit4.OnKeyPress = [this](ui::TComponent& sender, char32_t& key) { Edit4KeyPress(sender, key); };
  Edit5.OnKeyPress = [this](ui::TComponent& sender, char32_t& key) { Edit5KeyPress(sender, key); };
  Edit6.OnKeyPress = [this](ui::TComponent& sender, char32_t& key) { Edit6KeyPress(sender, key); };
  Edit7.OnKeyPress = [this](ui::TComponent& sender, char32_t& key) { Edit7KeyPress(sender, key); };
  Edit8.OnKeyPress = [this](ui::TComponent& sender, char32_t& key) { Edit8KeyPress(sender, key); };
  RadioButton1.OnClick = [this](ui::TComponent& sender) { RadioButton1Click(sender); };
  RadioButton2.OnClick = [this](ui::TComponent& sender) { RadioButton2Click(sender); };
  RadioButton3.OnClick = [this](ui::TComponent& sender) { RadioButton3Click(sender); };
  RadioButton4.OnClick = [this](ui::TComponent& sender) { RadioButton4Click(sender); };
  RadioButton6.OnClick = [this](ui::TComponent& sender) { RadioButton6Click(sender); };
  Button1.OnClick = [this](ui::TComponent& sender) { Button1Click(sender); };
  Button2.OnClick = [this](ui::TComponent& sender) { Button2Click(sender); };
  Button3.OnClick = [this](ui::TComponent& sender) { Button3Click(sender); };
  Button4.OnClick = [this](ui::TComponent& sender) { Button4Click(sender); };
  OnCreate = [this](ui::TComponent& sender) { FormCreate(sender); };
  OnDestroy = [this](ui::TComponent& sender) { FormDestroy(sender); };
  OnSysCommand = [this](uint32_t command) { WMSysCommand(command); };
}

TForm1::~TForm1() { abandoned_->store(true); }

void TForm1::FormCreate(ui::TComponent& Sender) {
  settings::TIniFile ini(services_.Files, location_.SettingsPath);
  // Installed, the machine's settings are administrators' to change: a user
  // who may not write them sees them, and saves through an elevated start.
  // Found by trying the file, not guessed from this process's rights.
  writable_ = !location_.Installed || services_.Files.CanWrite(location_.SettingsPath);
  Button2.SetElevationShield(!writable_);

  Edit1.SetText(settings::Read(ini, setting::LastServer));
  server_read_ = Edit1.Text();
  Edit2.SetText(settings::Read(ini, setting::LastPort));
  Edit3.SetText(settings::Read(ini, setting::LastTimeOut));
  Edit4.SetText(settings::Read(ini, setting::MinutesTimerInterval));
  Edit5.SetText(settings::Read(ini, setting::SyncHours));
  Edit6.SetText(settings::Read(ini, setting::SyncMinutes));
  Edit7.SetText(settings::Read(ini, setting::FlashInterval));
  Edit8.SetText(settings::Read(ini, setting::LogStrQty));

  // Loaded unchecked, so a stored true runs CheckBox1Click here.
  CheckBox1.SetChecked(settings::Read(ini, setting::LockPort));
  CheckBox2.SetChecked(settings::Read(ini, setting::RegAllUsers));
  CheckBox3.SetChecked(settings::Read(ini, setting::ShowTrayIcon));
  CheckBox4.SetChecked(settings::Read(ini, setting::Log));
  port_read_ = Edit2.Text();

  // An elevated start carries what the user typed: shown, for the
  // administrator to confirm by saving. Anything not right is not shown.
  const std::optional<settings::TCarriedSettings> carried =
      settings::ParseCarriedSettings(services_.Process.Arguments());
  int32_t mode = settings::Read(ini, setting::SyncMethod);
  if (carried) {
    ShowCarried(*carried);
    if (const std::string* carried_mode = settings::FindCarried(*carried, settings::keys::SyncMethod)) {
      mode = settings::TextToIntegerOr(*carried_mode, mode);
    }
  }

  StatusBar1.SetSimpleText("Программа запущена успешно");

  // Selecting the stored mode's button applies the mode again, as a click
  // would; an error there ends this handler and leaves the menu unextended.
  switch (mode) {
    case settings::sync_method::kManual: RadioButton6.SetChecked(true); break;
    case settings::sync_method::kInterval: RadioButton1.SetChecked(true); break;
    case settings::sync_method::kHourly: RadioButton2.SetChecked(true); break;
    case settings::sync_method::kDaily: RadioButton3.SetChecked(true); break;
    case settings::sync_method::kAtLogon: RadioButton4.SetChecked(true); break;
    default: break;
  }

  AppendToSystemMenu(ui::TSystemMenuItemKind::Separator, 0, "");
  AppendToSystemMenu(ui::TSystemMenuItemKind::String, kAboutCommand, "О программе...");

  CheckBox1Click(Sender);
  if (!writable_) StatusBar1.SetSimpleText(kAdministratorSavesStatus);
}

void TForm1::ShowCarried(const settings::TCarriedSettings& carried) {
  namespace keys = settings::keys;
  const auto boolean = [&](std::string_view key, ui::TCheckBox& box) {
    if (const std::string* value = settings::FindCarried(carried, key)) box.SetChecked(*value == "1");
  };
  // The lock first: checking it puts the standard port in the field.
  boolean(keys::LockPort, CheckBox1);
  boolean(keys::RegAllUsers, CheckBox2);
  boolean(keys::ShowTrayIcon, CheckBox3);
  boolean(keys::Log, CheckBox4);
  const std::pair<std::string_view, ui::TEdit*> fields[] = {
      {keys::LastServer, &Edit1},           {keys::LastPort, &Edit2},  {keys::LastTimeOut, &Edit3},
      {keys::MinutesTimerInterval, &Edit4}, {keys::SyncHours, &Edit5}, {keys::SyncMinutes, &Edit6},
      {keys::FlashInterval, &Edit7},        {keys::LogStrQty, &Edit8},
  };
  for (const auto& [key, edit] : fields) {
    if (const std::string* value = settings::FindCarried(carried, key)) edit->SetText(*value);
  }
}

settings::TCarriedSettings TForm1::ShownSettings() const {
  namespace keys = settings::keys;
  const auto flag = [](const ui::TCheckBox& box) { return std::string(box.Checked() ? "1" : "0"); };
  settings::TCarriedSettings shown = {
      {std::string(keys::LastServer), Edit1.Text()},
      {std::string(keys::LastPort), Edit2.Text()},
      {std::string(keys::LastTimeOut), Edit3.Text()},
      {std::string(keys::MinutesTimerInterval), Edit4.Text()},
      {std::string(keys::SyncHours), Edit5.Text()},
      {std::string(keys::SyncMinutes), Edit6.Text()},
      {std::string(keys::FlashInterval), Edit7.Text()},
      {std::string(keys::LogStrQty), Edit8.Text()},
      {std::string(keys::LockPort), flag(CheckBox1)},
      {std::string(keys::RegAllUsers), flag(CheckBox2)},
      {std::string(keys::ShowTrayIcon), flag(CheckBox3)},
      {std::string(keys::Log), flag(CheckBox4)},
  };
  const std::pair<const ui::TRadioButton*, const char*> modes[] = {
      {&RadioButton6, "0"}, {&RadioButton1, "1"}, {&RadioButton2, "2"}, {&RadioButton3, "3"}, {&RadioButton4, "4"},
  };
  for (const auto& [button, digit] : modes) {
    if (button->Checked()) shown.push_back({std::string(keys::SyncMethod), digit});
  }
  return shown;
}

void TForm1::FormDestroy(ui::TComponent& /*Sender*/) {
  abandoned_->store(true);
  // Saved by an elevated Configurator, or left as the administrator keeps them.
  if (!writable_) return;
  settings::TIniFile ini(services_.Files, location_.SettingsPath);

  settings::Write(ini, setting::LastServer, Edit1.Text());
  settings::Write(ini, setting::LastPort, Edit2.Text());
  settings::Write(ini, setting::LastTimeOut, Edit3.Text());
  settings::Write(ini, setting::MinutesTimerInterval, Edit4.Text());
  settings::Write(ini, setting::SyncHours, Edit5.Text());
  settings::Write(ini, setting::SyncMinutes, Edit6.Text());
  settings::Write(ini, setting::FlashInterval, Edit7.Text());
  settings::Write(ini, setting::LogStrQty, Edit8.Text());

  settings::Write(ini, setting::LockPort, CheckBox1.Checked());
  settings::Write(ini, setting::RegAllUsers, CheckBox2.Checked());
  settings::Write(ini, setting::ShowTrayIcon, CheckBox3.Checked());
  settings::Write(ini, setting::Log, CheckBox4.Checked());
  if (OnSettingsSaved) OnSettingsSaved();

  // The port goes on the service's list only when it was typed in this run;
  // a port read from the file is the standard one there.
  const int port = Edit2.Text() != port_read_ ? settings::TextToIntegerOr(Edit2.Text(), 0) : kStandardPortNumber;
  AllowServerForTimeService(Edit1.Text(), port);
}

void TForm1::AllowServerForTimeService(const std::string& servers, int port) {
  // Settings.ini is every user's to write: a server read from it is nobody's
  // choice in particular, so only one typed in this window is added. Nor is
  // any server the service would refuse anyway, or the wildcard.
  if (servers == server_read_) return;
  const std::vector<std::string> read = sync::ParseServerList(server_read_);
  std::vector<std::string> typed;
  for (const std::string& host : sync::ParseServerList(servers)) {
    const bool was_read = std::find(read.begin(), read.end(), host) != read.end();
    if (!was_read && !time_service_link::IsRefusedServerText(host)) typed.push_back(host);
  }
  if (typed.empty()) return;
  std::unique_ptr<platform::IRegistry> registry = services_.NewRegistry();
  // Only administrators may write the policy's key (an elevated
  // Configurator), and only the package makes it.
  if (!registry->OpenExistingKey(platform::TRegistryRoot::LocalMachine, time_service_link::kTimeServicePolicyKey)) return;
  const std::string list = registry->ReadString(time_service_link::kAllowedServersValue).value_or("");
  std::string allowed = list;
  for (const std::string& host : typed) allowed = time_service_link::WithAllowedServer(allowed, host, port);
  if (allowed != list) registry->WriteString(time_service_link::kAllowedServersValue, allowed);
  registry->CloseKey();
}

void TForm1::CheckBox1Click(ui::TComponent& /*Sender*/) {
  if (CheckBox1.Checked()) {
    Edit2.SetText(kStandardPort);
    Edit2.SetEnabled(false);
  } else {
    Edit2.SetEnabled(true);
  }
}

void TForm1::FilterDigitKey(char32_t& key) {
  constexpr char32_t kBackspace = 8;
  if (!((key >= U'0' && key <= U'9') || key == kBackspace)) key = 0;
}

void TForm1::Edit2KeyPress(ui::TComponent& /*Sender*/, char32_t& Key) { FilterDigitKey(Key); }
void TForm1::Edit3KeyPress(ui::TComponent& /*Sender*/, char32_t& Key) { FilterDigitKey(Key); }
void TForm1::Edit4KeyPress(ui::TComponent& /*Sender*/, char32_t& Key) { FilterDigitKey(Key); }
void TForm1::Edit5KeyPress(ui::TComponent& /*Sender*/, char32_t& Key) { FilterDigitKey(Key); }
void TForm1::Edit6KeyPress(ui::TComponent& /*Sender*/, char32_t& Key) { FilterDigitKey(Key); }
void TForm1::Edit7KeyPress(ui::TComponent& /*Sender*/, char32_t& Key) { FilterDigitKey(Key); }
void TForm1::Edit8KeyPress(ui::TComponent& /*Sender*/, char32_t& Key) { FilterDigitKey(Key); }

void TForm1::RadioButton1Click(ui::TComponent& /*Sender*/) { ApplySyncMethod(); }
void TForm1::RadioButton2Click(ui::TComponent& /*Sender*/) { ApplySyncMethod(); }
void TForm1::RadioButton3Click(ui::TComponent& /*Sender*/) { ApplySyncMethod(); }
void TForm1::RadioButton4Click(ui::TComponent& /*Sender*/) { ApplySyncMethod(); }
void TForm1::RadioButton6Click(ui::TComponent& /*Sender*/) { ApplySyncMethod(); }

void TForm1::ApplySyncMethod() {
  using platform::TRegistryRoot;
  if (!writable_) {
    // The choice shows; the elevated save stores it and sets the autostart.
    const std::pair<const ui::TRadioButton*, const char*> names[] = {
        {&RadioButton6, "Вручную из конфигуратора"}, {&RadioButton1, "Через интервал"},
        {&RadioButton2, "Каждый час"},               {&RadioButton3, "Каждый день"},
        {&RadioButton4, "При загрузке системы"},
    };
    for (const auto& [button, name] : names) {
      if (button->Checked()) {
        StatusBar1.SetSimpleText(std::string("Режим синхронизации \"") + name +
                                 "\" будет включен после сохранения с правами администратора");
      }
    }
    return;
  }
  settings::TIniFile ini(services_.Files, location_.SettingsPath);
  std::unique_ptr<platform::IRegistry> registry = services_.NewRegistry();

  // The manual mode stores its digit after removing the autostart value; the
  // others store it first, so a refused registry write still leaves the mode.
  if (RadioButton6.Checked()) {
    DeleteAutostartValues(*registry);
    ini.WriteString(settings::kSection, settings::keys::SyncMethod, "0");
    StatusBar1.SetSimpleText("Включен режим синхронизации \"Вручную из конфигуратора\"");
  }

  struct TAutomaticMode {
    ui::TRadioButton& Button;
    const char* Digit;
    bool AtLogon;
    const char* Status;
  };
  const TAutomaticMode automatic_modes[] = {
      {RadioButton1, "1", false, "Включен режим синхронизации \"Через интервал\""},
      {RadioButton2, "2", false, "Включен режим синхронизации \"Каждый час\""},
      {RadioButton3, "3", false, "Включен режим синхронизации \"Каждый день\""},
      {RadioButton4, "4", true, "Включен режим синхронизации \"При загрузке системы\""},
  };
  for (const TAutomaticMode& mode : automatic_modes) {
    if (!mode.Button.Checked()) continue;
    ini.WriteString(settings::kSection, settings::keys::SyncMethod, mode.Digit);
    DeleteAutostartValues(*registry);
    registry->OpenKey(CheckBox2.Checked() ? TRegistryRoot::LocalMachine : TRegistryRoot::CurrentUser, kRunKey);
    std::string command_line = "\"";
    command_line += services_.Process.ExecutableDirectory();
    command_line += kAgentFileName;
    command_line += "\"";
    if (mode.AtLogon) command_line += std::string(" ") + product::kAtLogonArgument;
    registry->WriteString(kAutostartValueName, command_line);
    StatusBar1.SetSimpleText(mode.Status);
  }

  registry->CloseKey();
}

void TForm1::Button1Click(ui::TComponent& /*Sender*/) {
  // The fields are read, and a bad number refused, before anything starts.
  sync::TSyncJob job;
  job.Servers = Edit1.Text();
  job.Port = settings::TextToInteger(Edit2.Text());
  job.TimeoutMs = settings::TextToInteger(Edit3.Text());
  job.MaxSamples = sync::SamplesForPeriod(0);

  const std::string status_before = StatusBar1.SimpleText();
  Button1.SetEnabled(false);
  StatusBar1.SetSimpleText(kSyncProgressStatus);
  // Written by the work, read by the completion once the work has ended.
  // The work holds the sync object itself: the window may be gone before it ends.
  auto result = std::make_shared<sync::TSyncResult>();
  SyncTask.Run([sync = sync_, job, result] { *result = sync->Synchronise(job); },
               [this, result, status_before](std::exception_ptr error) {
                 SyncFinished(*result, error, status_before);
               });
}

void TForm1::SyncFinished(const sync::TSyncResult& result, std::exception_ptr error,
                          const std::string& status_before) {
  Button1.SetEnabled(true);
  // A name that did not resolve, or a socket error, is the network's own
  // message, shown by the application's handler as before.
  if (!error && result.Outcome == sync::TSyncOutcome::NetworkError) {
    error = std::make_exception_ptr(EIdSocketError(result.ErrorText));
  }
  if (error) {
    // As if the sync had not started, unless another text came meanwhile.
    if (StatusBar1.SimpleText() == kSyncProgressStatus) StatusBar1.SetSimpleText(status_before);
    std::rethrow_exception(error);
  }
  if (result.ClockSet()) {
    // One reading for both texts, read after the clock was set.
    const TSystemTime now = DecodeDateTime(services_.Clock.ReadLocalTime());
    StatusBar1.SetSimpleText(product::kSyncSucceededText + services_.Formats.FormatShortDate(now) + " в " +
                             services_.Formats.FormatLongTime(now));
    Application().MessageBox("Время синхронизировано успешно", kMessageBoxCaption,
                             ui::kMbOk | ui::kMbIconInformation);
  } else {
    StatusBar1.SetSimpleText(product::kSyncFailedText);
    Application().MessageBox(
        "Время не синхронизировано. Возможно, сейчас сервер времени недоступен. Повторите попытку позже.",
        kMessageBoxCaption, ui::kMbOk | ui::kMbIconError);
  }
}

void TForm1::Button2Click(ui::TComponent& /*Sender*/) {
  if (!writable_) {
    SaveElevated();
    return;
  }
  Application().Terminate();
}

void TForm1::SaveElevated() {
  if (ElevatedSaveTask.Running()) return;
  // The values travel on the command line, never through a file that this
  // user chose and an administrator's process would then read.
  platform::TElevatedStart start = services_.Shell.StartElevated(
      Handle(), services_.Process.ExecutablePath(), settings::FormatCarriedSettings(ShownSettings()));
  switch (start.Outcome) {
    case platform::TElevatedStartOutcome::Declined:
      // The window and its values stay as they are.
      StatusBar1.SetSimpleText(kElevationDeclinedStatus);
      return;
    case platform::TElevatedStartOutcome::Failed:
      throw Exception(kCannotStartElevated + TrimSystemMessage(start.ErrorText));
    case platform::TElevatedStartOutcome::Started:
      break;
  }
  Button2.SetEnabled(false);
  StatusBar1.SetSimpleText(kAdministratorSavingStatus);
  std::shared_ptr<platform::IStartedProcess> process = std::move(start.Process);
  auto exit_code = std::make_shared<std::optional<uint32_t>>();
  // The wait looks again every kElevatedLookMs, so it ends soon after this
  // window goes, whatever the elevated window does.
  ElevatedSaveTask.Run(
      [process, exit_code, abandoned = abandoned_] {
        while (!abandoned->load() && !exit_code->has_value()) *exit_code = process->WaitForExit(kElevatedLookMs);
      },
      [this, exit_code](std::exception_ptr error) { ElevatedSaveFinished(*exit_code, error); });
}

void TForm1::ElevatedSaveFinished(std::optional<uint32_t> exit_code, std::exception_ptr error) {
  Button2.SetEnabled(true);
  if (error) std::rethrow_exception(error);
  if (exit_code && *exit_code == static_cast<uint32_t>(kExitSettingsSaved)) {
    // The administrator saved: this window, which may not, closes without writing.
    Application().Terminate();
    return;
  }
  StatusBar1.SetSimpleText(kNotSavedStatus);
}

void TForm1::Button3Click(ui::TComponent& /*Sender*/) {
  services_.Shell.Execute(Handle(), "open", services_.Process.ExecutableDirectory() + kAgentFileName, "", "",
                          platform::kShowNormal);
}

void TForm1::Button4Click(ui::TComponent& /*Sender*/) {
  const int unloaded = services_.Windows.CloseWindowsOfClass(product::kAgentWindowClass);
  StatusBar1.SetSimpleText(unloaded > 0 ? HORALINK_AGENT_NAME " выгружен" : HORALINK_AGENT_NAME " не запущен");
}

void TForm1::WMSysCommand(uint32_t Command) {
  if (Command == kAboutCommand) {
    if (about_form_ != nullptr) about_form_->ShowModal();
    return;
  }
  DefaultSysCommand(Command);
}

}  // namespace horalink::configurator
