// TForm1, the Configurator's main window: every setting of Settings.ini in a
// control, the schedule modes with the Agent's autostart entry, the manual
// synchronisation, the Agent's start and unload, the About command, and,
// where this user may not write the machine's settings, their save by an
// elevated start of the Configurator, which writes nothing until its
// administrator presses the save button; and whether Windows' own time
// service sets the clock as well.
#pragma once

#include <atomic>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "configurator/save_rules.h"
#include "configurator/typed_servers.h"
#include "platform/services.h"
#include "settings/carried_settings.h"
#include "settings/data_location.h"
#include "settings/settings_keys.h"
#include "time_service_link/program_sync.h"
#include "ui/application.h"
#include "ui/background_task.h"
#include "ui/button.h"
#include "ui/check_box.h"
#include "ui/edit.h"
#include "ui/form.h"
#include "ui/group_box.h"
#include "ui/label.h"
#include "ui/radio_button.h"
#include "ui/status_bar.h"

namespace horalink::configurator {

class TForm2;

// The system-menu command that opens the About window.
inline constexpr uint32_t kAboutCommand = 1025;

// The Configurator's exit codes: the settings were written as its window
// closed, or not. The window that started an elevated one for the save
// closes on the first.
inline constexpr int kExitSettingsSaved = 0;
inline constexpr int kExitSettingsNotSaved = 1;

class TForm1 : public ui::TForm {
 public:
  TForm1(ui::TApplication& application, const platform::TServices& services);
  // A wait for an elevated save still running stops at its next look.
  ~TForm1() override;

  // Runs once the settings were written (by the save button; in an ordinary
  // start also by the close box, or as the window was destroyed).
  std::function<void()> OnSettingsSaved;
  // Where this program's settings are; installed or portable.
  const settings::TDataLocation& DataLocation() const { return location_; }
  // Whether this user may write the settings file (looked at by FormCreate).
  bool SettingsWritable() const { return writable_; }

  // The About window that the system-menu command shows; set by the program's entry.
  void SetAboutForm(TForm2& about_form) { about_form_ = &about_form; }

  // The controls, each container's in its tab order; labels and the status
  // bar take no focus and come after the controls that do.
  ui::TButton Button1{*this, "Button1"};
  ui::TGroupBox GroupBox1{*this, "GroupBox1"};
  ui::TCheckBox CheckBox1{GroupBox1, "CheckBox1"};
  ui::TEdit Edit1{GroupBox1, "Edit1"};
  ui::TEdit Edit2{GroupBox1, "Edit2"};
  ui::TEdit Edit3{GroupBox1, "Edit3"};
  ui::TLabel Label1{GroupBox1, "Label1"};
  ui::TLabel Label2{GroupBox1, "Label2"};
  ui::TLabel Label3{GroupBox1, "Label3"};
  ui::TLabel Label4{GroupBox1, "Label4"};
  ui::TGroupBox GroupBox2{*this, "GroupBox2"};
  ui::TRadioButton RadioButton1{GroupBox2, "RadioButton1"};
  ui::TEdit Edit4{GroupBox2, "Edit4"};
  ui::TRadioButton RadioButton2{GroupBox2, "RadioButton2"};
  ui::TRadioButton RadioButton3{GroupBox2, "RadioButton3"};
  ui::TEdit Edit5{GroupBox2, "Edit5"};
  ui::TEdit Edit6{GroupBox2, "Edit6"};
  ui::TRadioButton RadioButton4{GroupBox2, "RadioButton4"};
  ui::TRadioButton RadioButton6{GroupBox2, "RadioButton6"};
  ui::TLabel Label5{GroupBox2, "Label5"};
  ui::TLabel Label6{GroupBox2, "Label6"};
  ui::TLabel Label7{GroupBox2, "Label7"};
  ui::TButton Button2{*this, "Button2"};
  ui::TGroupBox GroupBox3{*this, "GroupBox3"};
  ui::TCheckBox CheckBox2{GroupBox3, "CheckBox2"};
  ui::TCheckBox CheckBox3{GroupBox3, "CheckBox3"};
  ui::TEdit Edit7{GroupBox3, "Edit7"};
  ui::TCheckBox CheckBox4{GroupBox3, "CheckBox4"};
  ui::TEdit Edit8{GroupBox3, "Edit8"};
  ui::TLabel Label8{GroupBox3, "Label8"};
  ui::TLabel Label9{GroupBox3, "Label9"};
  ui::TLabel Label10{GroupBox3, "Label10"};
  ui::TButton Button3{*this, "Button3"};
  ui::TButton Button4{*this, "Button4"};
  ui::TStatusBar StatusBar1{*this, "StatusBar1"};
  // Left of the buttons, shown only when Windows' own time service sets the
  // clock as well: a short line to click for the whole notice.
  ui::TLabel Label11{*this, "Label11"};
  // Runs the manual synchronisation off the window's thread.
  ui::TBackgroundTask SyncTask{*this, "SyncTask"};
  // Waits off the window's thread for the elevated Configurator that saves.
  ui::TBackgroundTask ElevatedSaveTask{*this, "ElevatedSaveTask"};

  // Handlers; each ignores its sender.
  // Loads the controls from Settings.ini (then the values carried on the
  // command line of an elevated start), applies the stored mode (a carried
  // start only selects it), extends the system menu; the shield on Button2
  // when the file cannot be written.
  void FormCreate(ui::TComponent& Sender);
  // Writes the fields and check boxes back to Settings.ini, unless this user
  // may not write it, the start carried a user's values, they were saved as
  // the window closed, or a value is out of its range (the session is
  // ending: nobody to ask).
  void FormDestroy(ui::TComponent& Sender);
  // The close box, close command or Alt+F4: saves first; a value refused or
  // a save that failed keeps the window open with every value. A start that
  // carried a user's values closes without saving them.
  void FormClose(ui::TComponent& Sender, ui::TCloseAction& Action);
  // Locks the port field at the standard port, or unlocks it.
  void CheckBox1Click(ui::TComponent& Sender);
  // The digit filter of the number fields: each is DigitKeyPress, under the
  // field's own name.
  void DigitKeyPress(ui::TComponent& Sender, char32_t& Key);
  void Edit2KeyPress(ui::TComponent& Sender, char32_t& Key);
  void Edit3KeyPress(ui::TComponent& Sender, char32_t& Key);
  void Edit4KeyPress(ui::TComponent& Sender, char32_t& Key);
  void Edit5KeyPress(ui::TComponent& Sender, char32_t& Key);
  void Edit6KeyPress(ui::TComponent& Sender, char32_t& Key);
  void Edit7KeyPress(ui::TComponent& Sender, char32_t& Key);
  void Edit8KeyPress(ui::TComponent& Sender, char32_t& Key);
  // The schedule modes: each applies the mode now selected.
  void RadioButton1Click(ui::TComponent& Sender);
  void RadioButton2Click(ui::TComponent& Sender);
  void RadioButton3Click(ui::TComponent& Sender);
  void RadioButton4Click(ui::TComponent& Sender);
  void RadioButton6Click(ui::TComponent& Sender);
  // Starts one synchronisation with the server, port and timeout on the
  // screen, once they are within their ranges; the button stays disabled
  // until its outcome is shown.
  void Button1Click(ui::TComponent& Sender);
  // Saves the values once each is within its range, then ends the program;
  // a save that failed keeps the window open. Where this user may not write
  // them: starts the Configurator elevated with the values on the screen,
  // and ends once that one has saved them. In that elevated start it also
  // stores the selected mode with the autostart value.
  void Button2Click(ui::TComponent& Sender);
  // Starts the Agent from the Configurator's directory, once every value is
  // within its range and unless an Agent already runs in this session.
  void Button3Click(ui::TComponent& Sender);
  // Unloads the Agents running in this session.
  void Button4Click(ui::TComponent& Sender);
  // The whole notice about Windows' own time service in a box.
  void Label11Click(ui::TComponent& Sender);
  // WM_SYSCOMMAND: the About command, or the system's own handling.
  void WMSysCommand(uint32_t Command);

  // Stores the selected mode as SyncMethod and makes the Agent's autostart
  // value match it; where this user may not write the settings, or the start
  // carried a user's values, only says that the mode waits for the save.
  void ApplySyncMethod();

  // The values on the screen, as an elevated start carries them.
  settings::TCarriedSettings ShownSettings() const;

 private:
  // A key-press handler of a field.
  using TKeyPressHandler = void (TForm1::*)(ui::TComponent& Sender, char32_t& Key);
  // A setting shown in an edit field: its typed read (key and default; the
  // range is its row's in settings::kSettings), the field, its digit filter
  // (nullptr: the field takes any character), its typing limit (0: none),
  // and the controls whose captions name it, before and after the field
  // (nullptr: none).
  struct TFieldRow {
    settings::TTextSetting Setting;
    ui::TEdit* Edit;
    TKeyPressHandler DigitsOnly;
    int MaxLength;
    const ui::TControl* NameBefore;
    const ui::TControl* NameAfter;
  };
  // A setting shown in a check box.
  struct TBoxRow {
    settings::TBoolSetting Setting;
    ui::TCheckBox* Box;
  };
  // A schedule mode: its SyncMethod value, its radio button and the button's
  // click handler, its name in the status texts, whether the Agent starts at
  // logon in it and with which argument.
  struct TModeRow {
    int32_t Method;
    ui::TRadioButton* Radio;
    void (TForm1::*Click)(ui::TComponent& Sender);
    const char* Name;
    bool Autostart;
    std::string_view AutostartArgument;
  };

  // The window's settings, in the order they are read and written.
  const std::vector<TFieldRow> fields_;
  const std::vector<TBoxRow> boxes_;
  // The modes, in the order ApplySyncMethod looks at their buttons.
  const std::vector<TModeRow> modes_;

  // The field's name as the window shows it: the caption before it and the
  // one after it, "…" between (with no-break spaces, so that a box does not
  // wrap the name there).
  static std::string FieldName(const TFieldRow& row);
  // The first of these fields whose value is refused (an empty server, a
  // number outside its row's range): a box that names it and the values
  // allowed, then the focus on it. True when every value is allowed.
  bool CheckFields(const std::vector<const TFieldRow*>& rows);
  bool CheckAllFields();
  // Checks every value and writes them all; a refused value or a failed
  // write (its error first, then why in Russian) leaves the window as it is
  // and returns false.
  bool SaveSettings();
  // Writes every value (in a carried start the selected mode too), then
  // allows the typed servers for the time service.
  void WriteSettings();
  // Stores the mode as SyncMethod and sets or deletes the autostart value.
  void StoreSyncMethod(const TModeRow& mode);
  // The row of the field, or nullptr.
  const TFieldRow* FieldRow(const ui::TEdit& edit) const;

  // The synchronisation ended: its outcome in the status bar and a box, or
  // its error (a network error among them) to the error handler with the
  // status as it was before.
  void SyncFinished(const sync::TSyncResult& result, std::exception_ptr error, const std::string& status_before);
  // Adds each server of the list that was typed in this window
  // (TTypedServers) to the machine's list of servers the time service may
  // use, with the port, when the list's key exists and this user may change
  // it (an administrator's elevated Configurator); in a carried start only
  // the servers the administrator allows, asked one by one. Otherwise does
  // nothing.
  void AllowServerForTimeService(const std::string& servers, int port);
  // Whether the administrator allows the list's entry (a server with its
  // port, in full): a Yes/No question, No by default.
  bool AdministratorAllows(const std::string& entry);
  // Puts values carried on the command line into the controls (not the mode).
  void ShowCarried(const settings::TCarriedSettings& carried);
  // Reads Windows' own time service and shows Label11 when it sets the clock as well.
  void ShowWindowsTime();
  // Starts the elevated Configurator with the values on the screen and waits for it.
  void SaveElevated();
  // The elevated Configurator ended (exit code 0: it saved), or could not be waited for.
  void ElevatedSaveFinished(std::optional<uint32_t> exit_code, std::exception_ptr error);

  platform::TServices services_;
  // Where the settings are, decided once at the start.
  settings::TDataLocation location_ = settings::LocateData(services_);
  // Manual synchronisations, with the servers that sent a kiss-o'-death
  // remembered while the program runs. Shared with a sync still running off
  // the window's thread, which may outlive the window. Installed, every one
  // goes through the time service when it is there, elevated or not, so the
  // machine's list of allowed servers and its bounds hold for everyone; a
  // portable copy syncs itself where it may, as an administrator chooses.
  std::shared_ptr<time_service_link::TProgramSync> sync_ =
      std::make_shared<time_service_link::TProgramSync>(services_, /*always_use_service=*/location_.Installed);
  // This user may write the settings file (else saving needs an administrator).
  bool writable_ = true;
  // When this window writes, by its kind of start (decided by FormCreate).
  TSaveRules rules_ = SaveRulesOf(TStartKind::Ordinary);
  // The settings were written as the window closed; its destruction does not write them again.
  bool saved_ = false;
  // The servers and ports shown at the start (read, or carried): not typed.
  TTypedServers typed_servers_;
  // Set when the window goes, for a wait for an elevated save still running.
  std::shared_ptr<std::atomic<bool>> abandoned_ = std::make_shared<std::atomic<bool>>(false);
  TForm2* about_form_ = nullptr;
  // What Label11 opens: the notice about Windows' own time service, or empty.
  std::string windows_time_notice_;
};

}  // namespace horalink::configurator
