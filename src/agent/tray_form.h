// TForm1: the Agent's hidden tray window. Its creation runs the start-up
// synchronisation of the stored schedule mode; its timers run the schedule;
// each attempt is reported to Log.txt, by a balloon and, after a failure, by
// a flashing icon; its tray menu opens the log, the About window, the
// Configurator and the date and time settings, and ends the Agent.
#pragma once

#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "agent/attempt_reporter.h"
#include "agent/event_log_report.h"
#include "agent/agent_settings.h"
#include "agent/one_shot_timer.h"
#include "agent/scheduler.h"
#include "platform/services.h"
#include "product/product_info.h"
#include "product/sync_result_texts.h"
#include "settings/data_location.h"
#include "settings/ini_file.h"
#include "time_service_link/program_sync.h"
#include "sync/synchroniser.h"
#include "ui/application.h"
#include "ui/background_task.h"
#include "ui/form.h"
#include "ui/image_list.h"
#include "ui/menu_item.h"
#include "ui/network_watch.h"
#include "ui/popup_menu.h"
#include "ui/timer.h"
#include "ui/tray_icon.h"

namespace horalink::agent {

// The application title: the tray icon's tooltip and the error boxes' caption.
inline constexpr char kApplicationTitle[] = HORALINK_AGENT_NAME " v" HORALINK_VERSION;
inline constexpr char kBalloonTitle[] = HORALINK_AGENT_NAME;
// The outcome texts of the log lines and the balloons.
inline constexpr char kSuccessLogText[] = "  Время успешно синхронизировано";
inline constexpr char kFailureLogText[] = "  Время не синхронизировано";
inline constexpr auto& kSuccessBalloonText = product::kSyncSucceededText;
inline constexpr auto& kFailureBalloonText = product::kSyncFailedText;
// The argument with which Windows starts the Agent at logon.
inline constexpr auto& kOnStartArgument = product::kAtLogonArgument;
// How often the Agent looks at Settings.ini for a saved change.
inline constexpr uint32_t kSettingsLookMs = 2000;
// The Configurator, beside the Agent.
using product::kConfiguratorFileName;

// The icon resources of the tray and the menu.
inline constexpr char kStillIcon[] = "TRAY_STILL";
inline constexpr char kFlashIcon[] = "TRAY_FLASH";
inline constexpr const char* kMenuPictures[] = {"MENU_EXIT",         "MENU_CLEAR_LOG", "MENU_OPEN_LOG", "MENU_SPARE",
                                                "MENU_CONFIGURATOR", "MENU_DATE_TIME", "MENU_ABOUT"};

class TForm1 : public ui::TForm {
 public:
  // The window's system services come from the bundle, which must outlive
  // it; so must the event log, when one is given, which then hears of each
  // attempt too.
  TForm1(ui::TApplication& application, platform::TServices services, platform::IEventLog* event_log = nullptr);

  ui::TTrayIcon TrayIcon{*this, "TrayIcon"};
  ui::TImageList TrayImageList{*this, "TrayImageList"};
  ui::TPopupMenu TrayPopupMenu{*this, "TrayPopupMenu"};
  ui::TMenuItem N1{*this, "N1"};
  ui::TMenuItem N2{*this, "N2"};
  ui::TMenuItem N3{*this, "N3"};
  ui::TMenuItem N4{*this, "N4"};
  ui::TMenuItem N5{*this, "N5"};
  ui::TMenuItem N6{*this, "N6"};
  ui::TMenuItem N7{*this, "N7"};
  ui::TMenuItem N8{*this, "N8"};
  ui::TTimer MinutesTimer{*this, "MinutesTimer"};
  ui::TTimer HoursTimer{*this, "HoursTimer"};
  ui::TTimer DailyTimer{*this, "DailyTimer"};
  ui::TImageList AnimImages{*this, "AnimImages"};
  ui::TTimer FlashTimer{*this, "FlashTimer"};
  // An attempt that an event asked for: the computer woke, or the network
  // came back after an attempt failed for lack of it. It ticks once.
  ui::TTimer EventTimer{*this, "EventTimer"};
  ui::TNetworkWatch NetworkWatch{*this, "NetworkWatch"};
  // Looks at Settings.ini every kSettingsLookMs: a saved change takes effect.
  ui::TTimer SettingsTimer{*this, "SettingsTimer"};
  // Runs each attempt off the window's thread, so that the menu, a close
  // and the end of the session are answered while a server is waited for.
  ui::TBackgroundTask AttemptTask{*this, "AttemptTask"};

  // The full path of Log.txt: beside the executable, whatever the working
  // directory; installed, in this user's own data folder.
  std::string LogFilePath() const;

  // Report of an attempt: the log line, then the balloon and, after a
  // failure, the flash; the settings are read once for the whole report.
  void ReportSyncOutcome(const sync::TSyncResult& result);

 private:
  void LogSyncSuccess(const TAgentSettings& settings);
  void LogSyncFailure(const TAgentSettings& settings);
  void NotifySyncSuccess(const TAgentSettings& settings);
  void NotifySyncFailure(const TAgentSettings& settings);

  // Schedule.
  void FormCreate();
  void MinutesTimerTimer();
  void HoursTimerTimer();
  void DailyTimerTimer();
  void FlashTimerTimer();
  // Events beyond the fixed timers.
  void FormPowerResume();
  void NetworkWatchChange();
  void EventTimerTimer();
  void SettingsTimerTimer();

  // Tray menu.
  void N1Click();
  void N2Click();
  void N8Click();
  void N6Click();
  void N7Click();
  void N4Click();
  void TrayIconDblClick();

  // Every key the Agent reads, in one read of Settings.ini.
  TAgentSettings ReadSettings() const;
  // Settings.ini's bytes (empty when it is missing); nothing while it cannot be read.
  std::optional<std::string> ReadSettingsText() const;
  // The icon's visibility and the flash's period from the settings.
  void ApplyTraySettings(const TAgentSettings& settings);
  // One log line for each value read outside its range.
  void NoteOutOfRange(const TAgentSettings& settings);
  // Once at the start: a log line and a warning event when Windows' own
  // time service sets the clock as well.
  void NoteWindowsTime(const TAgentSettings& settings);
  // The tick count and the local time, read now.
  TMoment Now() const;
  // Tells the scheduler of an event, sets the timers as it answers and
  // starts the attempt it asks for.
  void Tell(TEvent event);
  void ApplySchedule(uint64_t now);
  // The interval or hourly mode's timer, or nullptr in the other modes.
  ui::TTimer* RepeatTimer();
  // One attempt, off the window's thread, with the servers, port and
  // timeout of the settings now; its end is told to the scheduler and
  // reported.
  void StartAttempt();
  void AttemptFinished(const sync::TSyncResult& result, std::exception_ptr error);
  // Whether the first argument, without any directory or drive before it, is /onstart.
  bool StartedAtLogon() const;
  void AppendLogLine(const TAgentSettings& settings, std::string_view text);
  // The date and time as the log and the balloon show them, two readings of the clock.
  std::string NowDate() const;
  std::string NowTime() const;
  void OpenLogViewer();

  platform::TServices services_;
  // Where Settings.ini and Log.txt are, decided once at the start.
  settings::TDataLocation location_ = settings::LocateData(services_);
  // Makes the log's folder when an installed Agent's user has none yet.
  void MakeLogFolder();
  // The tray window's own report: the log line, the balloon and the flash.
  class TTrayReport : public IAttemptReport {
   public:
    explicit TTrayReport(TForm1& form) : form_(form) {}
    void Report(const sync::TSyncResult& result) override { form_.ReportSyncOutcome(result); }

   private:
    TForm1& form_;
  };
  TTrayReport tray_report_{*this};
  // The system's log, or nullptr where no source is registered.
  platform::IEventLog* event_log_ = nullptr;
  std::unique_ptr<TEventLogReport> event_log_report_;
  TAttemptReporter reporter_;
  // Every decision of the schedule.
  TScheduler scheduler_;
  TOneShotTimer minutes_shot_{MinutesTimer};
  TOneShotTimer hours_shot_{HoursTimer};
  TOneShotTimer event_shot_{EventTimer};
  // The settings' bytes last applied.
  std::string settings_text_;
  // Every attempt of this run, with the servers that sent a kiss-o'-death
  // remembered across them. Unattended syncs keep to the machine's list of
  // allowed servers whenever the time service is installed, elevated or
  // not: Settings.ini is shared with every user, so its server is not an
  // administrator's choice. Shared with the attempt's thread, which may
  // outlive the window.
  std::shared_ptr<time_service_link::TProgramSync> sync_ =
      std::make_shared<time_service_link::TProgramSync>(services_, /*always_use_service=*/true);
};

}  // namespace horalink::agent
