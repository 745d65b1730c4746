// TForm1, the Configurator's main window: every setting of Settings.ini in a
// control, the schedule modes with the Agent's autostart entry, the manual
// synchronisation, the Agent's start and unload, the About command, and,
// where this user may not write the machine's settings, their save by an
// elevated start of the Configurator.
#pragma once

#include <atomic>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/services.h"
#include "settings/carried_settings.h"
#include "settings/data_location.h"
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

  // Runs once the settings were written as the window was destroyed.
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
  // Runs the manual synchronisation off the window's thread.
  ui::TBackgroundTask SyncTask{*this, "SyncTask"};
  // Waits off the window's thread for the elevated Configurator that saves.
  ui::TBackgroundTask ElevatedSaveTask{*this, "ElevatedSaveTask"};

  // Handlers; each ignores its sender.
  // Loads the controls from Settings.ini (then the values carried on the
  // command line of an elevated start), applies the stored mode, extends the
  // system menu; the shield on Button2 when the file cannot be written.
  void FormCreate(ui::TComponent& Sender);
  // Writes the fields and check boxes back to Settings.ini, unless this user
  // may not write it.
  void FormDestroy(ui::TComponent& Sender);
  // Locks the port field at the standard port, or unlocks it.
  void CheckBox1Click(ui::TComponent& Sender);
  // The digit filter of the number fields.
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
  // screen; the button stays disabled until its outcome is shown.
  void Button1Click(ui::TComponent& Sender);
  // Ends the program; the settings are written as the window is destroyed.
  // Where this user may not write them: starts the Configurator elevated
  // with the values on the screen, and ends once that one has saved them.
  void Button2Click(ui::TComponent& Sender);
  // Starts the Agent from the Configurator's directory.
  void Button3Click(ui::TComponent& Sender);
  // Unloads the Agents running in this session.
  void Button4Click(ui::TComponent& Sender);
  // WM_SYSCOMMAND: the About command, or the system's own handling.
  void WMSysCommand(uint32_t Command);

  // Stores the selected mode as SyncMethod and makes the Agent's autostart
  // value match it; where this user may not write the settings, only says
  // that the mode waits for an administrator's save.
  void ApplySyncMethod();

  // The values on the screen, as an elevated start carries them.
  settings::TCarriedSettings ShownSettings() const;


 private:
  // The synchronisation ended: its outcome in the status bar and a box, or
  // its error (a network error among them) to the error handler with the
  // status as it was before.
  void SyncFinished(const sync::TSyncResult& result, std::exception_ptr error, const std::string& status_before);
  // Passes digits and backspace; any other typed character becomes 0.
  static void FilterDigitKey(char32_t& key);
  // Adds each server of the list with the port to the machine's list of
  // servers the time service may use, when the server was typed in this
  // window (the text is not the one read from Settings.ini, nor the name
  // one of the names read), is neither "*" nor an address the service
  // refuses, and the list's key exists and this user may change it (an
  // administrator's elevated Configurator); otherwise does nothing.
  void AllowServerForTimeService(const std::string& servers, int port);
  // Puts values carried on the command line into the controls (not the mode).
  void ShowCarried(const settings::TCarriedSettings& carried);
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
  // The server and the port field's text as read from Settings.ini at the start.
  std::string server_read_;
  std::string port_read_;
  // Set when the window goes, for a wait for an elevated save still running.
  std::shared_ptr<std::atomic<bool>> abandoned_ = std::make_shared<std::atomic<bool>>(false);
  TForm2* about_form_ = nullptr;
};

}  // namespace horalink::configurator
