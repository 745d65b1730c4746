// TForm1: the Agent's hidden tray window.
#include "agent/tray_form.h"

#include "agent/about_form.h"
#include "agent/daily_catch_up.h"
#include "agent/last_sync_day.h"
#include "agent/log_form.h"
#include "agent/result_log.h"
#include "agent/schedule_intervals.h"
#include "platform/date_time.h"
#include "platform/exception.h"
#include "platform/regional_formats.h"
#include "product/agent_window_class.h"
#include "settings/integer_text.h"
#include "settings/settings_keys.h"
#include "sync/sample_plan.h"

namespace horalink::agent {

namespace agent_settings = settings::agent;
using settings::Read;

TForm1::TForm1(ui::TApplication& application, platform::TServices services, platform::IEventLog* event_log)
    : TForm(application, "TForm1"), services_(services) {
  SetCaption("TrayForm");
  // The Configurator finds the running Agents by this class and ends each
  // with a WM_CLOSE, which closes this main window and so ends the Agent.
  SetWindowClassName(product::kAgentWindowClass);

  for (const char* picture : kMenuPictures) TrayImageList.Add(picture);
  AnimImages.Add(kStillIcon);
  AnimImages.Add(kFlashIcon);

  struct TItem {
    ui::TMenuItem& Item;
    const char* Caption;
    int Picture;
    void (TForm1::*Click)();
  };
  const TItem items[] = {
      {N1, "&Открыть отчет", 2, &TForm1::N1Click},
      {N2, "О&чистить отчет", 1, &TForm1::N2Click},
      {N8, "О програ&мме...", 6, &TForm1::N8Click},
      {N3, "-", -1, nullptr},
      {N6, "От&крыть конфигуратор", 4, &TForm1::N6Click},
      {N7, "Н&астроить дату/время", 5, &TForm1::N7Click},
      {N5, "-", -1, nullptr},
      {N4, "В&ыход", 0, &TForm1::N4Click},
  };
  TrayPopupMenu.SetImages(&TrayImageList);
  for (const TItem& item : items) {
    item.Item.SetCaption(item.Caption);
    item.Item.SetImageIndex(item.Picture);
    if (item.Click != nullptr) item.Item.OnClick = [this, click = item.Click](ui::TComponent&) { (this->*click)(); };
    TrayPopupMenu.Add(item.Item);
  }
  N1.SetDefault(true);

  MinutesTimer.SetEnabled(false);
  MinutesTimer.SetInterval(600000);
  MinutesTimer.OnTimer = [this](ui::TComponent&) { MinutesTimerTimer(); };
  HoursTimer.SetEnabled(false);
  HoursTimer.SetInterval(kHourMs);
  HoursTimer.OnTimer = [this](ui::TComponent&) { HoursTimerTimer(); };
  DailyTimer.SetEnabled(false);
  DailyTimer.SetInterval(20000);
  DailyTimer.OnTimer = [this](ui::TComponent&) { DailyTimerTimer(); };
  FlashTimer.SetEnabled(false);
  FlashTimer.SetInterval(5000);
  FlashTimer.OnTimer = [this](ui::TComponent&) { FlashTimerTimer(); };
  EventTimer.SetEnabled(false);
  EventTimer.OnTimer = [this](ui::TComponent&) { EventTimerTimer(); };
  SettingsTimer.SetEnabled(false);
  SettingsTimer.SetInterval(kSettingsLookMs);
  SettingsTimer.OnTimer = [this](ui::TComponent&) { SettingsTimerTimer(); };
  NetworkWatch.OnChange = [this](ui::TComponent&) { NetworkWatchChange(); };
  OnPowerResume = [this](ui::TComponent&) { FormPowerResume(); };
  reporter_.Add(tray_report_);
  if (event_log != nullptr) {
    event_log_report_ = std::make_unique<TEventLogReport>(*event_log, [this] { return Application().Backend().TickCount(); });
    reporter_.Add(*event_log_report_);
  }

  TrayIcon.SetAnimateInterval(500);
  TrayIcon.BalloonTitle = kBalloonTitle;
  TrayIcon.SetIcons(&AnimImages);
  TrayIcon.SetPopupMenu(&TrayPopupMenu);
  TrayIcon.OnDblClick = [this](ui::TComponent&) { TrayIconDblClick(); };
  TrayIcon.SetVisible(true);

  OnCreate = [this](ui::TComponent&) { FormCreate(); };
  // The window exists from the start, for the Configurator to find.
  Handle();
}

std::string TForm1::LogFilePath() const { return location_.LogPath; }

void TForm1::MakeLogFolder() {
  // Beside a portable program the folder is the program's own. Whether the
  // folder could be made shows in the file's own error, if any.
  if (location_.Installed) services_.Files.MakeFolder(location_.LogFolder);
}

settings::TIniFile TForm1::OpenSettings() const {
  return settings::TIniFile(services_.Files, location_.SettingsPath);
}

sync::TSyncJob TForm1::NewJob(const settings::TIniFile& ini, long long period_ms) const {
  sync::TSyncJob job;
  job.Servers = Read(ini, agent_settings::LastServer);
  job.Port = Read(ini, agent_settings::LastPort);
  job.TimeoutMs = Read(ini, agent_settings::LastTimeOut);
  job.MaxSamples = sync::SamplesForPeriod(period_ms);
  return job;
}

sync::TSyncResult TForm1::AttemptSync(const sync::TSyncJob& job) {
  schedule_.AttemptStarted(Application().Backend().TickCount());
  const sync::TSyncResult result = sync_.Synchronise(job);
  schedule_.AttemptEnded(FailureOf(result));
  if (result.ClockSet()) {
    const std::unique_ptr<platform::IRegistry> registry = services_.NewRegistry();
    WriteLastSyncDay(*registry, services_.Clock.ReadLocalTime());
  }
  return result;
}

void TForm1::AttemptAndReport(const sync::TSyncJob& job) { reporter_.Report(AttemptSync(job)); }

void TForm1::SyncReportAndStart(const sync::TSyncJob& job, ui::TTimer& timer) {
  try {
    AttemptAndReport(job);
  } catch (...) {
    StartAfterAttempt(timer);
    throw;
  }
  StartAfterAttempt(timer);
}

void TForm1::StartAfterAttempt(ui::TTimer& timer) {
  // After failures the interval and hourly modes wait longer (back-off).
  if (&timer == RepeatTimer()) timer.SetInterval(schedule_.RepeatWait());
  timer.SetEnabled(true);
}

ui::TTimer* TForm1::RepeatTimer() {
  if (schedule_.Mode() == settings::sync_method::kInterval) return &MinutesTimer;
  if (schedule_.Mode() == settings::sync_method::kHourly) return &HoursTimer;
  return nullptr;
}

void TForm1::FormCreate() {
  Application().SetShowMainForm(false);
  // From now on a saved change of the settings takes effect while the Agent runs.
  settings_text_ = ReadSettingsText().value_or("");
  SettingsTimer.SetEnabled(true);
  const settings::TIniFile ini = OpenSettings();
  if (Read(ini, agent_settings::ShowTrayIcon) == 1) TrayIcon.SetVisible(true);
  if (Read(ini, agent_settings::ShowTrayIcon) == 0) TrayIcon.SetVisible(false);
  applied_ = ReadAppliedSettings(ini);
  MinutesTimer.SetInterval(applied_.MinutesPeriod);
  HoursTimer.SetInterval(kHourMs);
  DailyTimer.SetInterval(applied_.DailyPoll);
  FlashTimer.SetInterval(applied_.Flash);
  StartSchedule(ini);
}

TForm1::TAppliedSettings TForm1::ReadAppliedSettings(const settings::TIniFile& ini) const {
  TAppliedSettings applied;
  applied.Mode = Read(ini, agent_settings::SyncMethod);
  applied.MinutesPeriod = IntervalModePeriod(Read(ini, agent_settings::MinutesTimerInterval));
  applied.DailyPoll = TimerIntervalFromSeconds(Read(ini, agent_settings::DailyTimerInterval));
  applied.Flash = TimerIntervalFromSeconds(Read(ini, agent_settings::FlashInterval));
  return applied;
}

void TForm1::StartSchedule(const settings::TIniFile& ini) {
  const int32_t mode = Read(ini, agent_settings::SyncMethod);
  schedule_ = TSyncSchedule(mode, mode == settings::sync_method::kInterval ? MinutesTimer.Interval()
                                  : mode == settings::sync_method::kHourly ? HoursTimer.Interval()
                                                                           : 0);
  last_look_ = services_.Clock.ReadLocalTime();
  NetworkWatch.SetEnabled(mode >= settings::sync_method::kInterval && mode <= settings::sync_method::kAtLogon);

  if (Read(ini, agent_settings::SyncMethod) == settings::sync_method::kInterval) {
    SyncReportAndStart(NewJob(ini, MinutesTimer.Interval()), MinutesTimer);
  }
  if (Read(ini, agent_settings::SyncMethod) == settings::sync_method::kHourly) {
    SyncReportAndStart(NewJob(ini, HoursTimer.Interval()), HoursTimer);
  }
  if (Read(ini, agent_settings::SyncMethod) == settings::sync_method::kDaily) {
    if (!InSyncHour(ini)) {
      DailyTimer.SetEnabled(true);
    } else {
      DailyStepInSyncHour(ini);
    }
    // Started after the day's minute, on a day without a successful sync:
    // the day's attempt now rather than tomorrow.
    if (DailyTimeMissedNow(ini, /*since_last_look=*/false)) AttemptAndReport(NewJob(ini, 0));
  }
  if (Read(ini, agent_settings::SyncMethod) == settings::sync_method::kAtLogon && StartedAtLogon()) {
    AttemptAndReport(NewJob(ini, 0));
  }
}

std::optional<std::string> TForm1::ReadSettingsText() const {
  const std::string& path = location_.SettingsPath;
  try {
    if (!services_.Files.FileExists(path)) return std::string();
    return services_.Files.ReadFileBytes(path, settings::kMaxIniFileBytes);
  } catch (const std::exception&) {
    // Held by a program writing it: the next look will see the new text.
    return std::nullopt;
  }
}

void TForm1::SettingsTimerTimer() {
  const std::optional<std::string> text = ReadSettingsText();
  if (!text || *text == settings_text_) return;
  settings_text_ = *text;
  const settings::TIniFile ini = OpenSettings();
  const TAppliedSettings was = applied_;
  applied_ = ReadAppliedSettings(ini);
  if (Read(ini, agent_settings::ShowTrayIcon) == 1) TrayIcon.SetVisible(true);
  if (Read(ini, agent_settings::ShowTrayIcon) == 0) TrayIcon.SetVisible(false);
  if (applied_.Flash != was.Flash) FlashTimer.SetInterval(applied_.Flash);
  if (applied_.Mode != was.Mode) {
    // A new mode starts as it would at start-up, with its own start-up attempt if it has one.
    for (ui::TTimer* timer : {&MinutesTimer, &HoursTimer, &DailyTimer, &EventTimer}) timer->SetEnabled(false);
    MinutesTimer.SetInterval(applied_.MinutesPeriod);
    HoursTimer.SetInterval(kHourMs);
    DailyTimer.SetInterval(applied_.DailyPoll);
    StartSchedule(ini);
    return;
  }
  // The same mode keeps its phase unless its own period changed; then the
  // new period starts now.
  if (applied_.MinutesPeriod != was.MinutesPeriod) {
    MinutesTimer.SetInterval(applied_.MinutesPeriod);
    if (applied_.Mode == settings::sync_method::kInterval) {
      schedule_ = TSyncSchedule(applied_.Mode, applied_.MinutesPeriod);
    }
  }
  if (applied_.DailyPoll != was.DailyPoll) DailyTimer.SetInterval(applied_.DailyPoll);
}

bool TForm1::DailyTimeMissedNow(const settings::TIniFile& ini, bool since_last_look) const {
  const std::unique_ptr<platform::IRegistry> registry = services_.NewRegistry();
  const std::optional<TLocalDateTime> last_success = ReadLastSyncDay(*registry);
  const TLocalDateTime now = services_.Clock.ReadLocalTime();
  const int32_t hours = Read(ini, agent_settings::SyncHours);
  const int32_t minutes = Read(ini, agent_settings::SyncMinutes);
  return since_last_look ? DailyTimeMissedSince(last_look_, now, hours, minutes, last_success)
                         : DailyTimeMissed(now, hours, minutes, last_success);
}

void TForm1::FormPowerResume() {
  bool daily_time_missed = false;
  if (schedule_.Mode() == settings::sync_method::kDaily) {
    daily_time_missed = DailyTimeMissedNow(OpenSettings(), /*since_last_look=*/true);
  }
  const std::optional<uint32_t> delay =
      schedule_.DelayFor(TScheduleEvent::Resume, Application().Backend().TickCount(), daily_time_missed);
  if (delay) ScheduleEventAttempt(*delay);
}

void TForm1::NetworkWatchChange() {
  const std::optional<uint32_t> delay =
      schedule_.DelayFor(TScheduleEvent::NetworkBack, Application().Backend().TickCount());
  if (delay) ScheduleEventAttempt(*delay);
}

void TForm1::ScheduleEventAttempt(uint32_t delay_ms) {
  // An attempt already on its way is not put off by more events.
  if (EventTimer.Enabled()) return;
  if (ui::TTimer* repeat = RepeatTimer()) repeat->SetEnabled(false);
  EventTimer.SetInterval(delay_ms);
  EventTimer.SetEnabled(true);
}

void TForm1::EventTimerTimer() {
  EventTimer.SetEnabled(false);
  const settings::TIniFile ini = OpenSettings();
  ui::TTimer* repeat = RepeatTimer();
  const sync::TSyncJob job = NewJob(ini, schedule_.Period());
  // The interval and hourly modes count their period from this attempt.
  if (repeat != nullptr) {
    SyncReportAndStart(job, *repeat);
  } else {
    AttemptAndReport(job);
  }
}

void TForm1::RepeatAttempt(ui::TTimer& timer) {
  timer.SetEnabled(false);
  const settings::TIniFile ini = OpenSettings();
  SyncReportAndStart(NewJob(ini, schedule_.Period()), timer);
}

void TForm1::MinutesTimerTimer() { RepeatAttempt(MinutesTimer); }

void TForm1::HoursTimerTimer() { RepeatAttempt(HoursTimer); }

void TForm1::DailyTimerTimer() {
  last_look_ = services_.Clock.ReadLocalTime();
  const settings::TIniFile ini = OpenSettings();
  if (InSyncHour(ini)) DailyStepInSyncHour(ini);
}

void TForm1::DailyStepInSyncHour(const settings::TIniFile& ini) {
  if (InSyncMinute(ini)) {
    // An attempt that raised leaves the poll as it is, so the next poll in
    // the minute tries again; the timer runs in any case.
    SyncReportAndStart(NewJob(ini, 0), DailyTimer);
    DailyTimer.SetInterval(ExtendedByAMinute(DailyTimer.Interval()));
    DailyTimer.SetEnabled(true);
  } else {
    DailyTimer.SetInterval(TimerIntervalFromSeconds(Read(ini, agent_settings::DailyTimerInterval)));
    DailyTimer.SetEnabled(true);
  }
}

bool TForm1::InSyncHour(const settings::TIniFile& ini) const {
  const std::string hour = platform::FormatHourDigits(DecodeDateTime(services_.Clock.ReadLocalTime()));
  return settings::TextToInteger(hour) == Read(ini, agent_settings::SyncHours);
}

bool TForm1::InSyncMinute(const settings::TIniFile& ini) const {
  const std::string minute =
      platform::FormatMinuteDigits(DecodeDateTime(services_.Clock.ReadLocalTime()));
  return settings::TextToInteger(minute) == Read(ini, agent_settings::SyncMinutes);
}

bool TForm1::StartedAtLogon() const {
  const std::string argument = services_.Process.FirstArgument();
  const size_t last_delimiter = argument.find_last_of("\\:");
  const std::string name = last_delimiter == std::string::npos ? argument : argument.substr(last_delimiter + 1);
  return name == kOnStartArgument;
}

void TForm1::ReportSyncOutcome(bool synced) {
  if (synced) {
    LogSyncSuccess();
    NotifySyncSuccess();
  } else {
    LogSyncFailure();
    NotifySyncFailure();
  }
}

void TForm1::LogSyncSuccess() { AppendLogLine(kSuccessLogText); }

void TForm1::LogSyncFailure() { AppendLogLine(kFailureLogText); }

void TForm1::AppendLogLine(std::string_view outcome) {
  const settings::TIniFile ini = OpenSettings();
  const int32_t cap = Read(ini, agent_settings::LogStrQty);
  if (!Read(ini, agent_settings::Log)) return;
  const std::string date = NowDate();
  const std::string time = NowTime();
  MakeLogFolder();
  AppendResultLogLine(services_.Files, LogFilePath(), date + "  " + time + std::string(outcome), cap);
}

std::string TForm1::NowDate() const {
  return services_.Formats.FormatShortDate(DecodeDateTime(services_.Clock.ReadLocalTime()));
}

std::string TForm1::NowTime() const {
  return services_.Formats.FormatLongTime(DecodeDateTime(services_.Clock.ReadLocalTime()));
}

void TForm1::NotifySyncSuccess() {
  const settings::TIniFile ini = OpenSettings();
  if (Read(ini, agent_settings::ShowTrayIcon) != 1) return;
  TrayIcon.BalloonFlags = ui::TBalloonFlags::Info;
  const std::string date = NowDate();
  const std::string time = NowTime();
  TrayIcon.BalloonHint = kSuccessBalloonText + date + " в " + time;
  TrayIcon.ShowBalloonHint();
}

void TForm1::NotifySyncFailure() {
  const settings::TIniFile ini = OpenSettings();
  if (Read(ini, agent_settings::ShowTrayIcon) != 1) return;
  TrayIcon.BalloonFlags = ui::TBalloonFlags::Error;
  TrayIcon.BalloonHint = kFailureBalloonText;
  TrayIcon.ShowBalloonHint();
  TrayIcon.SetAnimate(true);
  FlashTimer.SetEnabled(true);
}

void TForm1::FlashTimerTimer() {
  TrayIcon.SetAnimate(false);
  TrayIcon.SetIconIndex(0);
}

void TForm1::OpenLogViewer() {
  MakeLogFolder();
  auto& viewer = Application().CreateForm<TForm2>(services_.Files, LogFilePath());
  viewer.Show();
  viewer.ShowLog(LoadResultLog(services_.Files, LogFilePath()));
}

void TForm1::N1Click() { OpenLogViewer(); }

void TForm1::TrayIconDblClick() { OpenLogViewer(); }

void TForm1::N2Click() {
  MakeLogFolder();
  ClearResultLog(services_.Files, LogFilePath());
}

void TForm1::N8Click() { Application().CreateForm<TForm3>(services_.Shell).Show(); }

void TForm1::N6Click() {
  services_.Shell.Execute(Handle(), "open", services_.Process.ExecutableDirectory() + kConfiguratorFileName, "", "",
                          platform::kShowNormal);
}

void TForm1::N7Click() {
  // By full path from the system folder, which is also its working folder:
  // a bare "control" would be looked for first in the working folder, where
  // the Start menu's shortcut puts the install folder.
  const std::string system = services_.Process.SystemDirectory();
  services_.Shell.Execute(Handle(), "open", system + "control.exe", "date/time", system, platform::kShowCurrentSize);
}

void TForm1::N4Click() { Application().Terminate(); }

}  // namespace horalink::agent
