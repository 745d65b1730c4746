// TForm1: layout, loading and saving the settings, the schedule modes, the
// buttons and the system-menu command.
#include "configurator/main_form.h"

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
#include "product/single_instance_names.h"
#include "product/sync_result_texts.h"
#include "settings/integer_text.h"
#include "settings/settings_keys.h"
#include "sync/sample_plan.h"
#include "sync/windows_time_verdict.h"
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
// The elevated start that carries a user's values.
constexpr char kCarriedStatus[] = "Настройки пользователя будут сохранены только кнопкой \"Сохранить и закрыть\"";
// A save that could not write the file, around its path.
constexpr char kCannotWriteSettings[] = "Настройки не сохранены: не удалось записать файл ";
constexpr char kValuesKept[] =
    ". Введенные значения остались в окне. Сохраните их еще раз, когда запись в файл станет возможна.";
constexpr char kAgentAlreadyRunningStatus[] = HORALINK_AGENT_NAME " уже запущен";
constexpr char kCannotStartElevated[] = "Не удалось запустить конфигуратор с правами администратора: ";
// Label11's short line for each verdict that has something to tell; a
// click opens the whole notice.
constexpr char kWindowsTimeSyncsLine[] = "Служба времени Windows тоже ставит часы. Подробнее...";
constexpr char kWindowsTimeDomainLine[] = "Часы ставит домен. Подробнее...";
// How often a wait for the elevated Configurator looks whether its window is gone.
constexpr int kElevatedLookMs = 250;

// Edit fields: position in the parent (the typing limit and the text are their rows').
void Place(ui::TEdit& edit, int left, int top, int width, int height) { edit.SetBounds(left, top, width, height); }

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
    : TForm(application, "Form1"),
      // clang-format off
      //        setting                        field   digit filter            limit  named by
      fields_{{setting::LastServer,           &Edit1, nullptr,                0,     &Label1,       nullptr},
              {setting::LastPort,             &Edit2, &TForm1::Edit2KeyPress, 6,     &Label2,       nullptr},
              {setting::LastTimeOut,          &Edit3, &TForm1::Edit3KeyPress, 4,     &Label3,       &Label4},
              {setting::MinutesTimerInterval, &Edit4, &TForm1::Edit4KeyPress, 5,     &RadioButton1, &Label5},
              {setting::SyncHours,            &Edit5, &TForm1::Edit5KeyPress, 2,     &RadioButton3, &Label6},
              {setting::SyncMinutes,          &Edit6, &TForm1::Edit6KeyPress, 2,     &RadioButton3, &Label7},
              {setting::FlashInterval,        &Edit7, &TForm1::Edit7KeyPress, 2,     &Label8,       &Label9},
              {setting::LogStrQty,            &Edit8, &TForm1::Edit8KeyPress, 5,     &Label10,      nullptr}},
      // Checking the lock puts the standard port in the field.
      boxes_{{setting::LockPort, &CheckBox1},
             {setting::RegAllUsers, &CheckBox2},
             {setting::ShowTrayIcon, &CheckBox3},
             {setting::Log, &CheckBox4}},
      //       mode                             button         handler                     name                        autostart argument
      modes_{{settings::sync_method::kManual,   &RadioButton6, &TForm1::RadioButton6Click, "Вручную из конфигуратора", false, ""},
             {settings::sync_method::kInterval, &RadioButton1, &TForm1::RadioButton1Click, "Через интервал",           true,  ""},
             {settings::sync_method::kHourly,   &RadioButton2, &TForm1::RadioButton2Click, "Каждый час",               true,  ""},
             {settings::sync_method::kDaily,    &RadioButton3, &TForm1::RadioButton3Click, "Каждый день",              true,  ""},
             {settings::sync_method::kAtLogon,  &RadioButton4, &TForm1::RadioButton4Click, "При загрузке системы",     true,  product::kAtLogonArgument}},
      // clang-format on
      services_(services) {
  SetCaption(HORALINK_PRODUCT_NAME " v" HORALINK_VERSION " - Конфигуратор");
  SetClientSize(475, 424);
  SetBorderStyle(ui::TFormBorderStyle::Single);
  SetBorderIcons(ui::TBorderIcons{.SystemMenu = true, .Minimize = true, .Maximize = false});
  SetPosition(ui::TFormPosition::ScreenCenter);
  SetFont(ui::TFont{"Tahoma", 11, false});
  // A second Configurator finds this window by its class.
  SetWindowClassName(product::kConfiguratorWindowClass);

  Place(GroupBox1, 9, 8, 217, 153, "Настройки соединения");
  Place(Label1, 10, 26, "Сервер времени:");
  Place(Edit1, 102, 23, 103, 21);
  Place(Label2, 10, 58, "Порт:");
  Place(Edit2, 50, 55, 46, 21);
  Place(CheckBox1, 108, 57, 97, 17, "Стандартный");
  Place(Label3, 10, 88, "Время ожидания ответа:");
  Place(Edit3, 143, 85, 40, 21);
  Place(Label4, 189, 88, "мс");

  Place(GroupBox2, 232, 8, 235, 153, "Выполнять синхронизацию");
  Place(RadioButton1, 16, 25, 65, 17, "Каждые");
  Place(Edit4, 80, 23, 41, 21);
  Place(Label5, 127, 26, "секунд");
  Place(RadioButton2, 16, 50, 161, 17, "Каждый час");
  Place(RadioButton3, 16, 75, 105, 17, "Каждый день в");
  Place(Edit5, 120, 73, 25, 21);
  Place(Label6, 149, 76, "ч.");
  Place(Edit6, 165, 73, 25, 21);
  Place(Label7, 196, 76, "мин.");
  Place(RadioButton4, 16, 100, 161, 17, "При загрузке системы");
  Place(RadioButton6, 16, 127, 209, 16, "Вручную из конфигуратора");

  Place(GroupBox3, 8, 167, 459, 154, "Настройки агента");
  Place(CheckBox2, 11, 24, 376, 17, "Добавлять агента в автозагрузку для всех пользователей");
  CheckBox2.SetChecked(true);
  Place(CheckBox3, 11, 47, 376, 17, "Показывать значок агента в системном лотке");
  CheckBox3.SetChecked(true);
  Place(CheckBox4, 11, 70, 431, 17, "Фиксировать события агента в файле отчета");
  CheckBox4.SetChecked(true);
  PlaceFixed(Label8, 11, 95, 376, 13, "Интервал мигания значка в системном лотке при ошибке синхронизации:");
  Place(Edit7, 387, 92, 28, 21);
  Place(Label9, 421, 95, "сек.");
  PlaceFixed(Label10, 11, 119, 162, 13, "Число строк в файле отчета:");
  Place(Edit8, 170, 117, 48, 21);

  Place(Button3, 117, 338, 159, 25, "&Запустить " HORALINK_AGENT_NAME);
  Place(Button1, 308, 338, 159, 25, "&Синхронизировать сейчас");
  Place(Button4, 117, 369, 159, 25, "&Выгрузить " HORALINK_AGENT_NAME);
  Place(Button2, 308, 369, 159, 25, "Сохранить и з&акрыть");
  Button2.SetDefault(true);
  StatusBar1.SetBounds(0, 405, 475, 19);
  // The free corner left of the buttons, under the agent's group.
  PlaceFixed(Label11, 8, 338, 102, 56, "");
  Label11.SetWordWrap(true);
  Label11.SetCursor(ui::TCursor::Hand);
  Label11.SetVisible(false);

  // Each field's initial text and typing limit from its row. (The check
  // boxes' initial states are the layout's: the port lock starts unchecked,
  // so that loading a stored true runs its click handler.)
  for (const TFieldRow& row : fields_) {
    row.Edit->SetMaxLength(row.MaxLength);
    row.Edit->SetText(std::string(row.Setting.Default));
  }

  // Handlers are attached once the initial state is in place, so that
  // setting it runs none of them.
  CheckBox1.OnClick = [this](ui::TComponent& sender) { CheckBox1Click(sender); };
  for (const TFieldRow& row : fields_) {
    if (row.DigitsOnly == nullptr) continue;
    row.Edit->OnKeyPress = [this, handler = row.DigitsOnly](ui::TComponent& sender, char32_t& key) {
      (this->*handler)(sender, key);
    };
  }
  for (const TModeRow& mode : modes_) {
    mode.Radio->OnClick = [this, handler = mode.Click](ui::TComponent& sender) { (this->*handler)(sender); };
  }
  Button1.OnClick = [this](ui::TComponent& sender) { Button1Click(sender); };
  Button2.OnClick = [this](ui::TComponent& sender) { Button2Click(sender); };
  Button3.OnClick = [this](ui::TComponent& sender) { Button3Click(sender); };
  Button4.OnClick = [this](ui::TComponent& sender) { Button4Click(sender); };
  Label11.OnClick = [this](ui::TComponent& sender) { Label11Click(sender); };
  OnCreate = [this](ui::TComponent& sender) { FormCreate(sender); };
  OnDestroy = [this](ui::TComponent& sender) { FormDestroy(sender); };
  OnClose = [this](ui::TComponent& sender, ui::TCloseAction& action) { FormClose(sender, action); };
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
  // An elevated start carries what the user typed: shown, for the
  // administrator to save with the button, or not. Anything not right is
  // not shown.
  const std::optional<settings::TCarriedSettings> carried =
      settings::ParseCarriedSettings(services_.Process.Arguments());
  const TStartKind start_kind = StartKindOf(writable_, carried.has_value());
  rules_ = SaveRulesOf(start_kind);
  // Before the stored mode is applied, whose error would end this handler.
  ShowWindowsTime();

  for (const TFieldRow& row : fields_) row.Edit->SetText(settings::Read(ini, row.Setting));
  const std::string server_read = Edit1.Text();
  // The lock is loaded unchecked, so a stored true runs CheckBox1Click here.
  for (const TBoxRow& row : boxes_) row.Box->SetChecked(settings::Read(ini, row.Setting));
  typed_servers_.AddShown(server_read, Edit2.Text());

  int32_t mode = settings::Read(ini, setting::SyncMethod);
  if (carried) {
    // A carried value is the user's, not typed by the administrator.
    ShowCarried(*carried);
    typed_servers_.AddShown(Edit1.Text(), Edit2.Text());
    if (const std::string* carried_mode = settings::FindCarried(*carried, settings::keys::SyncMethod)) {
      mode = settings::TextToIntegerOr(*carried_mode, mode);
    }
  }

  StatusBar1.SetSimpleText("Программа запущена успешно");

  // Selecting the stored mode's button applies the mode again, as a click
  // would; an error there ends this handler and leaves the menu unextended.
  for (const TModeRow& row : modes_) {
    if (row.Method == mode) row.Radio->SetChecked(true);
  }

  AppendToSystemMenu(ui::TSystemMenuItemKind::Separator, 0, "");
  AppendToSystemMenu(ui::TSystemMenuItemKind::String, kAboutCommand, "О программе...");

  CheckBox1Click(Sender);
  if (!writable_) StatusBar1.SetSimpleText(kAdministratorSavesStatus);
  if (start_kind == TStartKind::Carried) StatusBar1.SetSimpleText(kCarriedStatus);
}

void TForm1::ShowWindowsTime() {
  const platform::TWindowsTimeState state = services_.WindowsTime.Read();
  const sync::TWindowsTimeVerdict verdict = sync::JudgeWindowsTime(state);
  windows_time_notice_ = sync::WindowsTimeNotice(verdict, sync::WindowsTimeServers(state));
  const char* line = "";
  switch (verdict) {
    case sync::TWindowsTimeVerdict::Absent:
    case sync::TWindowsTimeVerdict::Idle:
      break;
    case sync::TWindowsTimeVerdict::Syncs:
      line = kWindowsTimeSyncsLine;
      break;
    case sync::TWindowsTimeVerdict::Domain:
      line = kWindowsTimeDomainLine;
      break;
  }
  Label11.SetCaption(line);
  Label11.SetVisible(!windows_time_notice_.empty());
}

void TForm1::Label11Click(ui::TComponent& /*Sender*/) {
  if (windows_time_notice_.empty()) return;
  Application().MessageBox(windows_time_notice_, kMessageBoxCaption, ui::kMbOk | ui::kMbIconWarning);
}

void TForm1::ShowCarried(const settings::TCarriedSettings& carried) {
  // The check boxes first: checking the lock puts the standard port in the field.
  for (const TBoxRow& row : boxes_) {
    if (const std::string* value = settings::FindCarried(carried, row.Setting.Key)) row.Box->SetChecked(*value == "1");
  }
  for (const TFieldRow& row : fields_) {
    if (const std::string* value = settings::FindCarried(carried, row.Setting.Key)) row.Edit->SetText(*value);
  }
}

settings::TCarriedSettings TForm1::ShownSettings() const {
  settings::TCarriedSettings shown;
  for (const TFieldRow& row : fields_) shown.push_back({std::string(row.Setting.Key), row.Edit->Text()});
  for (const TBoxRow& row : boxes_) shown.push_back({std::string(row.Setting.Key), row.Box->Checked() ? "1" : "0"});
  for (const TModeRow& row : modes_) {
    if (row.Radio->Checked()) shown.push_back({std::string(settings::keys::SyncMethod), std::to_string(row.Method)});
  }
  return shown;
}

std::string TForm1::FieldName(const TFieldRow& row) {
  const auto caption = [](const ui::TControl* control) -> std::string {
    if (const auto* label = dynamic_cast<const ui::TLabel*>(control)) return label->Caption();
    if (const auto* radio = dynamic_cast<const ui::TRadioButton*>(control)) return radio->Caption();
    return "";
  };
  std::string name = caption(row.NameBefore);
  if (row.NameAfter != nullptr) name += " … " + caption(row.NameAfter);
  return name;
}

const TForm1::TFieldRow* TForm1::FieldRow(const ui::TEdit& edit) const {
  for (const TFieldRow& row : fields_) {
    if (row.Edit == &edit) return &row;
  }
  return nullptr;
}

bool TForm1::CheckFields(const std::vector<const TFieldRow*>& rows) {
  for (const TFieldRow* row : rows) {
    const std::string& text = row->Edit->Text();
    std::string refusal;
    if (const std::optional<settings::TIntegerRange> range = settings::RangeOf(row->Setting.Key)) {
      const std::optional<int32_t> value = settings::TryTextToInteger(text);
      if (!value || *value < range->Min || *value > range->Max) {
        refusal = "Неверное значение в поле \"" + FieldName(*row) + "\". Введите целое число от " +
                  std::to_string(range->Min) + " до " + std::to_string(range->Max) + ".";
      }
    } else if (row->DigitsOnly == nullptr && text.find_first_not_of(' ') == std::string::npos) {
      refusal = "Не заполнено поле \"" + FieldName(*row) + "\". Введите имя или адрес сервера времени.";
    }
    if (refusal.empty()) continue;
    Application().MessageBox(refusal, kMessageBoxCaption, ui::kMbOk | ui::kMbIconWarning);
    row->Edit->SetFocus();
    return false;
  }
  return true;
}

bool TForm1::CheckAllFields() {
  std::vector<const TFieldRow*> rows;
  for (const TFieldRow& row : fields_) rows.push_back(&row);
  return CheckFields(rows);
}

void TForm1::WriteSettings() {
  settings::TIniFile ini(services_.Files, location_.SettingsPath);
  for (const TFieldRow& row : fields_) settings::Write(ini, row.Setting, row.Edit->Text());
  for (const TBoxRow& row : boxes_) settings::Write(ini, row.Setting, row.Box->Checked());
  if (rules_.ModeAppliedBySave) {
    for (const TModeRow& mode : modes_) {
      if (mode.Radio->Checked()) StoreSyncMethod(mode);
    }
  }
  saved_ = true;
  if (OnSettingsSaved) OnSettingsSaved();

  // The port goes on the service's list only when it was typed in this run;
  // one shown at the start is the standard one there.
  AllowServerForTimeService(Edit1.Text(), typed_servers_.PortFor(Edit2.Text()));
}

bool TForm1::SaveSettings() {
  if (!CheckAllFields()) return false;
  try {
    WriteSettings();
  } catch (const settings::EIniFileException& error) {
    // The settings layer's own words first, then what it means here: the
    // window stays, with every value, for a later save.
    Application().ShowException(error);
    StatusBar1.SetSimpleText(kNotSavedStatus);
    Application().MessageBox(std::string(kCannotWriteSettings) + location_.SettingsPath + kValuesKept,
                             kMessageBoxCaption, ui::kMbOk | ui::kMbIconError);
    return false;
  }
  return true;
}

void TForm1::FormClose(ui::TComponent& /*Sender*/, ui::TCloseAction& Action) {
  // Saved by an elevated Configurator; or a user's values carried here,
  // which an administrator declines by closing; or saved already.
  if (!rules_.SavedAsTheWindowCloses || saved_) return;
  if (!SaveSettings()) Action = ui::TCloseAction::None;
}

void TForm1::FormDestroy(ui::TComponent& /*Sender*/) {
  abandoned_->store(true);
  // As for closing: saved elsewhere, declined, or saved already.
  if (!rules_.SavedAsTheWindowCloses || saved_) return;
  // The session ends without the window being closed first: nobody is
  // there to correct a refused value, so then nothing is written.
  for (const TFieldRow& row : fields_) {
    const std::optional<settings::TIntegerRange> range = settings::RangeOf(row.Setting.Key);
    if (!range) continue;
    const std::optional<int32_t> value = settings::TryTextToInteger(row.Edit->Text());
    if (!value || *value < range->Min || *value > range->Max) return;
  }
  WriteSettings();
}

void TForm1::AllowServerForTimeService(const std::string& servers, int port) {
  // Only a server typed in this window is added: one read from Settings.ini
  // (every user's to write) or carried by a user's elevated start is nobody's
  // choice in particular. Nor is any server the service would refuse anyway,
  // or the wildcard.
  const std::vector<std::string> typed = typed_servers_.TypedNames(servers);
  if (typed.empty()) return;
  std::unique_ptr<platform::IRegistry> registry = services_.NewRegistry();
  // Only administrators may write the policy's key (an elevated
  // Configurator), and only the package makes it.
  if (!registry->OpenExistingKey(platform::TRegistryRoot::LocalMachine, time_service_link::kTimeServicePolicyKey)) return;
  const std::string list = registry->ReadString(time_service_link::kAllowedServersValue).value_or("");
  std::string allowed = list;
  for (const std::string& host : typed) {
    const std::string with = time_service_link::WithAllowedServer(allowed, host, port);
    // Asked only about a server that would join: not one already allowed.
    if (with == allowed) continue;
    if (rules_.AsksBeforeAllowingServer &&
        !AdministratorAllows(time_service_link::AllowedServerEntry(host, port))) {
      continue;
    }
    allowed = with;
  }
  if (allowed != list) registry->WriteString(time_service_link::kAllowedServersValue, allowed);
  registry->CloseKey();
}

bool TForm1::AdministratorAllows(const std::string& entry) {
  // The whole entry in the box's text, however long: a field shows only its start.
  const std::string question = "Разрешить службе времени сервер \"" + entry +
                               "\"? Служба будет ставить по нему часы компьютера для всех пользователей.";
  return Application().MessageBox(question, kMessageBoxCaption,
                                  ui::kMbYesNo | ui::kMbIconQuestion | ui::kMbDefButton2) == ui::kIdYes;
}

void TForm1::CheckBox1Click(ui::TComponent& /*Sender*/) {
  if (CheckBox1.Checked()) {
    Edit2.SetText(kStandardPort);
    Edit2.SetEnabled(false);
  } else {
    Edit2.SetEnabled(true);
  }
}

void TForm1::DigitKeyPress(ui::TComponent& /*Sender*/, char32_t& Key) {
  constexpr char32_t kBackspace = 8;
  if (!((Key >= U'0' && Key <= U'9') || Key == kBackspace)) Key = 0;
}

void TForm1::Edit2KeyPress(ui::TComponent& Sender, char32_t& Key) { DigitKeyPress(Sender, Key); }
void TForm1::Edit3KeyPress(ui::TComponent& Sender, char32_t& Key) { DigitKeyPress(Sender, Key); }
void TForm1::Edit4KeyPress(ui::TComponent& Sender, char32_t& Key) { DigitKeyPress(Sender, Key); }
void TForm1::Edit5KeyPress(ui::TComponent& Sender, char32_t& Key) { DigitKeyPress(Sender, Key); }
void TForm1::Edit6KeyPress(ui::TComponent& Sender, char32_t& Key) { DigitKeyPress(Sender, Key); }
void TForm1::Edit7KeyPress(ui::TComponent& Sender, char32_t& Key) { DigitKeyPress(Sender, Key); }
void TForm1::Edit8KeyPress(ui::TComponent& Sender, char32_t& Key) { DigitKeyPress(Sender, Key); }

void TForm1::RadioButton1Click(ui::TComponent& /*Sender*/) { ApplySyncMethod(); }
void TForm1::RadioButton2Click(ui::TComponent& /*Sender*/) { ApplySyncMethod(); }
void TForm1::RadioButton3Click(ui::TComponent& /*Sender*/) { ApplySyncMethod(); }
void TForm1::RadioButton4Click(ui::TComponent& /*Sender*/) { ApplySyncMethod(); }
void TForm1::RadioButton6Click(ui::TComponent& /*Sender*/) { ApplySyncMethod(); }

void TForm1::ApplySyncMethod() {
  for (const TModeRow& mode : modes_) {
    if (!mode.Radio->Checked()) continue;
    if (rules_.SaveStartsElevated) {
      // The choice shows; the elevated save stores it and sets the autostart.
      StatusBar1.SetSimpleText(std::string("Режим синхронизации \"") + mode.Name +
                               "\" будет включен после сохранения с правами администратора");
      return;
    }
    if (!rules_.ModeAppliedWhenSelected) {
      // The choice shows; the save button stores it.
      StatusBar1.SetSimpleText(std::string("Режим синхронизации \"") + mode.Name +
                               "\" будет включен после сохранения");
      return;
    }
    StoreSyncMethod(mode);
    return;
  }
}

void TForm1::StoreSyncMethod(const TModeRow& mode) {
  using platform::TRegistryRoot;
  settings::TIniFile ini(services_.Files, location_.SettingsPath);
  std::unique_ptr<platform::IRegistry> registry = services_.NewRegistry();
  const std::string digit = std::to_string(mode.Method);
  if (!mode.Autostart) {
    // The manual mode stores its digit after removing the autostart value.
    DeleteAutostartValues(*registry);
    ini.WriteString(settings::kSection, settings::keys::SyncMethod, digit);
  } else {
    // The others store it first, so a refused registry write still leaves the mode.
    ini.WriteString(settings::kSection, settings::keys::SyncMethod, digit);
    DeleteAutostartValues(*registry);
    registry->OpenKey(CheckBox2.Checked() ? TRegistryRoot::LocalMachine : TRegistryRoot::CurrentUser, kRunKey);
    std::string command_line = "\"" + services_.Process.ExecutableDirectory() + kAgentFileName + "\"";
    if (!mode.AutostartArgument.empty()) command_line += " " + std::string(mode.AutostartArgument);
    registry->WriteString(kAutostartValueName, command_line);
  }
  StatusBar1.SetSimpleText(std::string("Включен режим синхронизации \"") + mode.Name + "\"");
  registry->CloseKey();
}

void TForm1::Button1Click(ui::TComponent& /*Sender*/) {
  // The fields are read, and a bad number refused, before anything starts:
  // first a text that is no number at all (the conversion's own error),
  // then a value outside its range or an empty server.
  sync::TSyncJob job;
  job.Servers = Edit1.Text();
  const auto convert = [](ui::TEdit& edit) {
    try {
      return settings::TextToInteger(edit.Text());
    } catch (const settings::EConvertError&) {
      edit.SetFocus();
      throw;
    }
  };
  job.Port = convert(Edit2);
  job.TimeoutMs = convert(Edit3);
  if (!CheckFields({FieldRow(Edit1), FieldRow(Edit2), FieldRow(Edit3)})) return;
  job.MaxSamples = sync::kManualSamples;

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
    if (CheckAllFields()) SaveElevated();
    return;
  }
  if (SaveSettings()) Application().Terminate();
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
  if (services_.Instances.Held(product::kAgentInstanceName)) {
    StatusBar1.SetSimpleText(kAgentAlreadyRunningStatus);
    return;
  }
  if (!CheckAllFields()) return;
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
