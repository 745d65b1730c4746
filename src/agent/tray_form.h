// TForm1: the Agent's hidden tray window. Its creation runs the start-up
// synchronisation of the stored schedule mode; its timers run the schedule;
// each attempt is reported to Log.txt, by a balloon and, after a failure, by
// a flashing icon; its tray menu opens the log, the About window, the
// Configurator and the date and time settings, and ends the Agent.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/services.h"
#include "product/product_info.h"
#include "settings/ini_file.h"
#include "sync/program_sync.h"
#include "sync/synchroniser.h"
#include "ui/application.h"
#include "ui/form.h"
#include "ui/image_list.h"
#include "ui/menu_item.h"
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
inline constexpr char kSuccessBalloonText[] = "Время успешно синхронизировано ";
inline constexpr char kFailureBalloonText[] = "Время не синхронизировано ";
// The argument with which Windows starts the Agent at logon.
inline constexpr char kOnStartArgument[] = "/onstart";
// The Configurator, beside the Agent.
using product::kConfiguratorFileName;

// The icon resources of the tray and the menu.
inline constexpr char kStillIcon[] = "TRAY_STILL";
inline constexpr char kFlashIcon[] = "TRAY_FLASH";
inline constexpr const char* kMenuPictures[] = {"MENU_EXIT",         "MENU_CLEAR_LOG", "MENU_OPEN_LOG", "MENU_SPARE",
                                                "MENU_CONFIGURATOR", "MENU_DATE_TIME", "MENU_ABOUT"};

class TForm1 : public ui::TForm {
 public:
  // The window's system services come from the bundle, which must outlive it.
  TForm1(ui::TApplication& application, platform::TServices services);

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

  // The full path of Log.txt: beside the executable, whatever the working directory.
  std::string LogFilePath() const;

  // Report of an attempt: the log line, then the balloon and, after a failure, the flash.
  void ReportSyncOutcome(bool synced);
  void LogSyncSuccess();
  void LogSyncFailure();
  void NotifySyncSuccess();
  void NotifySyncFailure();

 private:
  // Schedule.
  void FormCreate();
  void MinutesTimerTimer();
  void HoursTimerTimer();
  void DailyTimerTimer();
  void FlashTimerTimer();

  // Tray menu.
  void N1Click();
  void N2Click();
  void N8Click();
  void N6Click();
  void N7Click();
  void N4Click();
  void TrayIconDblClick();

  settings::TIniFile OpenSettings() const;
  // A synchronisation with the servers, port and timeout of the settings,
  // taking as many samples as attempts every period_ms allow (0: a single
  // attempt a day or a logon).
  sync::TSyncJob NewJob(const settings::TIniFile& ini, long long period_ms) const;
  // One attempt and its report, then timer starts; it starts whatever the
  // attempt did, and an error of the attempt still reaches the error handler.
  void SyncReportAndStart(const sync::TSyncJob& job, ui::TTimer& timer);
  // One synchronisation; true when the clock was set. A network error is a
  // failed attempt like no reply.
  bool AttemptSync(const sync::TSyncJob& job);
  // A step of the interval and hourly modes: stop, attempt, start again.
  void RepeatAttempt(ui::TTimer& timer);
  // Whether the clock is in the hour SyncHours, and (a new reading) in the minute SyncMinutes.
  bool InSyncHour(const settings::TIniFile& ini) const;
  bool InSyncMinute(const settings::TIniFile& ini) const;
  // The daily mode's step once the hour matched: in the minute, attempt and
  // lengthen the poll by a minute; outside it, poll at DailyTimerInterval.
  void DailyStepInSyncHour(const settings::TIniFile& ini);
  // Whether the first argument, without any directory or drive before it, is /onstart.
  bool StartedAtLogon() const;
  void AppendLogLine(std::string_view outcome);
  // The date and time as the log and the balloon show them, two readings of the clock.
  std::string NowDate() const;
  std::string NowTime() const;
  void OpenLogViewer();

  platform::TServices services_;
  // Every attempt of this run, with the servers that sent a kiss-o'-death
  // remembered across them. Unattended syncs keep to the machine's list of
  // allowed servers whenever the time service is installed, elevated or
  // not: Settings.ini is shared with every user, so its server is not an
  // administrator's choice.
  sync::TProgramSync sync_{services_, /*always_use_service=*/true};
};

}  // namespace horalink::agent
