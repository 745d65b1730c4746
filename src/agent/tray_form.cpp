// TForm1: the Agent's hidden tray window.
#include "agent/tray_form.h"

#include "agent/about_form.h"
#include "agent/daily_catch_up.h"
#include "agent/last_sync_day.h"
#include "agent/log_form.h"
#include "agent/result_log.h"
#include "agent/schedule_intervals.h"
#include "agent/windows_time_note.h"
#include "platform/date_time.h"
#include "platform/exception.h"
#include "platform/regional_formats.h"
#include "product/agent_window_class.h"
#include "sync/sample_plan.h"
#include "sync/windows_time_verdict.h"

namespace horalink::agent {

// Wires up the menu, the timers and the reports. The schedule itself starts in FormCreate, whose
// Start event is the first one the scheduler gets.
TForm1::TForm1(ui::TApplication& application, platform::TServices services, platform::IEventLog* event_log)
    : TForm(application, "TForm1"), services_(services), event_log_(event_log) {
  SetCaption("TrayForm");
  // The Configurator finds the running Agents by this class and ends each
  // with a WM_CLOSE, which closes this main window and so ends the Agent.
  SetWindowClassName(product::kAgentWindowClass);

  // The items below name their pictures by position in this list, so a new order in kMenuPictures
  // changes the menu's icons.
  for (const char* picture : kMenuPictures) TrayImageList.Add(picture);
  AnimImages.Add(kStillIcon);
  AnimImages.Add(kFlashIcon);

  struct TItem {
    ui::TMenuItem& Item;
    const char* Caption;
    int Picture;
    void (TForm1::*Click)();
  };
  // The menu shows the items in this order. A separator has the caption "-", no picture (-1) and
  // no click handler.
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
    // The handler copies the member pointer, because the table is gone once the constructor
    // returns.
    if (item.Click != nullptr) item.Item.OnClick = [this, click = item.Click](ui::TComponent&) { (this->*click)(); };
    TrayPopupMenu.Add(item.Item);
  }
  N1.SetDefault(true);

  // The intervals of the minutes, daily and flash timers hold only until FormCreate puts in the
  // values from the settings.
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

// Runs before the log is written, viewed or cleared, as each of these may have to create the file.
void TForm1::MakeLogFolder() {
  // Beside a portable program the folder is the program's own. Whether the
  // folder could be made shows in the file's own error, if any.
  if (location_.Installed) services_.Files.MakeFolder(location_.LogFolder);
}

// Reads the file anew on each call, so an attempt, a poll and a report each go by the settings
// saved at that moment.
TAgentSettings TForm1::ReadSettings() const {
  return ReadAgentSettings(settings::TIniFile(services_.Files, location_.SettingsPath));
}

// The scheduler counts its waits on the tick count and uses the local time only for the day's hour
// and minute and the last success. A correction of the clock therefore does not move an armed
// wait.
TMoment TForm1::Now() const { return TMoment{Application().Backend().TickCount(), services_.Clock.ReadLocalTime()}; }

void TForm1::FormCreate() {
  Application().SetShowMainForm(false);
  // From now on a saved change of the settings takes effect while the Agent runs.
  settings_text_ = ReadSettingsText().value_or("");
  // The text was remembered before the settings are read: a save that falls between the two still
  // differs at the next look and is applied then. A file that could not be read counts as empty
  // text, so the first look that can read it takes it for a change.
  SettingsTimer.SetEnabled(true);
  const TAgentSettings settings = ReadSettings();
  ApplyTraySettings(settings);
  const TScheduleSettings schedule = ScheduleSettingsOf(settings);
  MinutesTimer.SetInterval(schedule.IntervalMs);
  HoursTimer.SetInterval(kHourMs);
  DailyTimer.SetInterval(schedule.DailyPollMs);
  NoteOutOfRange(settings);
  NoteWindowsTime(settings);
  // The event only points at the local schedule, which has to live until Tell returns; the
  // scheduler copies what it keeps. Start comes last because Tell may begin an attempt at once.
  TEvent start{.Kind = TScheduleEvent::Start, .Settings = &schedule, .StartedAtLogon = StartedAtLogon()};
  const std::unique_ptr<platform::IRegistry> registry = services_.NewRegistry();
  start.LastSuccess = ReadLastSyncDay(*registry);
  Tell(start);
}

void TForm1::NoteWindowsTime(const TAgentSettings& settings) {
  const platform::TWindowsTimeState state = services_.WindowsTime.Read();
  const std::string line = WindowsTimeLogText(state);
  if (line.empty()) return;
  // The event log entry does not depend on settings.Log; the line in the log file does.
  if (event_log_ != nullptr) {
    if (const std::optional<platform::TEvent> event = sync::WindowsTimeEvent(state)) event_log_->Report(*event);
  }
  try {
    AppendLogLine(settings, line);
  } catch (const std::exception&) {
    // As for the values out of range: the attempts' reports show a log
    // that cannot be written.
  }
}

void TForm1::ApplyTraySettings(const TAgentSettings& settings) {
  // Values other than 0 and 1 leave the icon as it is.
  if (settings.ShowTrayIcon == 1) TrayIcon.SetVisible(true);
  if (settings.ShowTrayIcon == 0) TrayIcon.SetVisible(false);
  // A period that did not change keeps the flash's phase.
  FlashTimer.SetInterval(TimerIntervalFromSeconds(settings.FlashSeconds));
}

void TForm1::NoteOutOfRange(const TAgentSettings& settings) {
  for (const TOutOfRange& value : settings.OutOfRange) {
    // Each value has its own try, so a line that fails does not keep the later ones from being
    // written.
    try {
      AppendLogLine(settings, OutOfRangeLogText(value));
    } catch (const std::exception&) {
      // A log that cannot be written is shown by the attempts' reports; the
      // schedule starts regardless.
    }
  }
}

// The one way to the scheduler: stamp the moment, let it decide, set the timers from its new
// state, then start the attempt. When Handle returns true the scheduler already counts the attempt
// as running, and until AttemptFinished tells its end, further requests only wait.
void TForm1::Tell(TEvent event) {
  event.Now = Now();
  const bool attempt = scheduler_.Handle(event);
  ApplySchedule(event.Now.Ms);
  if (attempt) StartAttempt();
}

ui::TTimer* TForm1::RepeatTimer() {
  if (scheduler_.Mode() == TScheduleMode::Interval) return &MinutesTimer;
  if (scheduler_.Mode() == TScheduleMode::Hourly) return &HoursTimer;
  return nullptr;
}

void TForm1::ApplySchedule(uint64_t now) {
  ui::TTimer* repeat = RepeatTimer();
  // At most one of the two timers gets a due time. In the interval mode MinutesTimer takes
  // RepeatDueAt and HoursTimer nullopt; in the daily, logon and manual modes both take nullopt, so
  // a change of mode leaves no old due time behind.
  minutes_shot_.ArmAt(repeat == &MinutesTimer ? scheduler_.RepeatDueAt() : std::nullopt, now);
  hours_shot_.ArmAt(repeat == &HoursTimer ? scheduler_.RepeatDueAt() : std::nullopt, now);
  event_shot_.ArmAt(scheduler_.EventDueAt(), now);
  // The daily poll keeps its phase while its period stays.
  DailyTimer.SetInterval(scheduler_.PollInterval());
  DailyTimer.SetEnabled(scheduler_.Polling());
  NetworkWatch.SetEnabled(scheduler_.WatchesNetwork());
}

void TForm1::StartAttempt() {
  const TAgentSettings settings = ReadSettings();
  sync::TSyncJob job;
  // Servers, port and timeout come from the file as it is now, so an edit counts for this attempt
  // even before SettingsTimer has noticed it.
  job.Servers = settings.Servers;
  job.Port = settings.Port;
  job.TimeoutMs = settings.TimeoutMs;
  // The period is 0 in the daily and logon modes, 3600000 in the hourly mode and the configured
  // interval in the interval mode.
  job.MaxSamples = sync::SamplesForPeriod(scheduler_.SamplePeriodMs());
  // Written by the work, read by the completion once the work has ended.
  auto result = std::make_shared<sync::TSyncResult>();
  // The work holds its own copies and not the form, so it touches none of the form's members. Both
  // lambdas share result, which lives until the last of them is gone.
  AttemptTask.Run([sync = sync_, job, result] { *result = sync->Synchronise(job); },
                  [this, result](std::exception_ptr error) { AttemptFinished(*result, error); });
}

void TForm1::AttemptFinished(const sync::TSyncResult& result, std::exception_ptr error) {
  // Result stays null for an attempt that raised; the scheduler then leaves its failure count,
  // last failure and last success as they were.
  TEvent ended{.Kind = TScheduleEvent::AttemptEnded};
  if (error) {
    // The error reaches the error handler; the schedule goes on.
    Tell(ended);
    std::rethrow_exception(error);
  }
  ended.Result = &result;
  if (result.ClockSet()) {
    const std::unique_ptr<platform::IRegistry> registry = services_.NewRegistry();
    // Stored before the report, so a report that raises does not lose the day. FormCreate reads it
    // at the next start to tell whether the daily attempt was missed.
    WriteLastSyncDay(*registry, services_.Clock.ReadLocalTime());
  }
  try {
    reporter_.Report(result);
  } catch (...) {
    // Keeps the daily poll's period. With a poll of 20000 ms, a reported attempt in the day's
    // minute stretches it to 80000 ms, past the end of that minute; without the report the next
    // poll comes after 20 s and may still fall inside it.
    ended.Reported = false;
    Tell(ended);
    throw;
  }
  // May start another attempt at once, if one was asked for while this one ran, so it comes after
  // the day is stored and the report is out.
  Tell(ended);
}

// A missing file gives empty text and a file that cannot be read gives nothing. Deleting the file
// therefore counts as a change of settings, while a file held by another program does not.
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
  // Remembered before it is applied, so an exception further down does not make every later look
  // apply the same text again.
  settings_text_ = *text;
  const TAgentSettings settings = ReadSettings();
  ApplyTraySettings(settings);
  NoteOutOfRange(settings);
  const TScheduleSettings schedule = ScheduleSettingsOf(settings);
  Tell(TEvent{.Kind = TScheduleEvent::SettingsChanged, .Settings = &schedule});
}

void TForm1::FormPowerResume() {
  const TScheduleSettings schedule = ScheduleSettingsOf(ReadSettings());
  // In the daily mode the scheduler checks whether this hour and minute passed between its last
  // look at the clock and now.
  Tell(TEvent{.Kind = TScheduleEvent::Resume, .Settings = &schedule});
}

// Carries no settings, so the scheduler uses the ones it holds. It asks for an attempt only if the
// last one failed for the network.
void TForm1::NetworkWatchChange() { Tell(TEvent{.Kind = TScheduleEvent::NetworkBack}); }

void TForm1::EventTimerTimer() {
  // Ticked comes before Tell, because Tell arms the shots again. The three timer handlers send the
  // same event: the scheduler finds what is due by comparing its due times with the moment, and a
  // tick that comes too early starts nothing.
  event_shot_.Ticked();
  Tell(TEvent{.Kind = TScheduleEvent::AttemptDue});
}

void TForm1::MinutesTimerTimer() {
  minutes_shot_.Ticked();
  Tell(TEvent{.Kind = TScheduleEvent::AttemptDue});
}

void TForm1::HoursTimerTimer() {
  hours_shot_.Ticked();
  Tell(TEvent{.Kind = TScheduleEvent::AttemptDue});
}

void TForm1::DailyTimerTimer() {
  // The day's hour and minute and the poll's period as they are now.
  const TScheduleSettings schedule = ScheduleSettingsOf(ReadSettings());
  Tell(TEvent{.Kind = TScheduleEvent::PollTick, .Settings = &schedule});
}

bool TForm1::StartedAtLogon() const {
  const std::string argument = services_.Process.FirstArgument();
  // Only what follows the last backslash or colon is compared, with case: "a\b" gives "b", and an
  // argument with neither is compared whole.
  const size_t last_delimiter = argument.find_last_of("\\:");
  const std::string name = last_delimiter == std::string::npos ? argument : argument.substr(last_delimiter + 1);
  return name == kOnStartArgument;
}

void TForm1::ReportSyncOutcome(const sync::TSyncResult& result) {
  const TAgentSettings settings = ReadSettings();
  if (result.ClockSet()) {
    // The log comes first: if writing it raises, no balloon is shown and the exception goes on to
    // the caller.
    LogSyncSuccess(settings);
    NotifySyncSuccess(settings);
  } else {
    LogSyncFailure(settings);
    NotifySyncFailure(settings);
  }
}

void TForm1::LogSyncSuccess(const TAgentSettings& settings) { AppendLogLine(settings, kSuccessLogText); }

void TForm1::LogSyncFailure(const TAgentSettings& settings) { AppendLogLine(settings, kFailureLogText); }

void TForm1::AppendLogLine(const TAgentSettings& settings, std::string_view text) {
  // With the log off, not even the folder is made.
  if (!settings.Log) return;
  const std::string date = NowDate();
  const std::string time = NowTime();
  MakeLogFolder();
  // The text follows the time directly, so each text has to bring its own leading space. Errors go
  // to the caller: the notes at start-up swallow them, the reports let them through.
  AppendResultLogLine(services_.Files, LogFilePath(), date + "  " + time + std::string(text), settings.LogCap);
}

std::string TForm1::NowDate() const {
  return services_.Formats.FormatShortDate(DecodeDateTime(services_.Clock.ReadLocalTime()));
}

std::string TForm1::NowTime() const {
  return services_.Formats.FormatLongTime(DecodeDateTime(services_.Clock.ReadLocalTime()));
}

void TForm1::NotifySyncSuccess(const TAgentSettings& settings) {
  if (settings.ShowTrayIcon != 1) return;
  // Both outcomes share the one TrayIcon, so each sets the flags again; otherwise a success would
  // keep the error icon of an earlier failure.
  TrayIcon.BalloonFlags = ui::TBalloonFlags::Info;
  const std::string date = NowDate();
  const std::string time = NowTime();
  TrayIcon.BalloonHint = kSuccessBalloonText + date + " в " + time;
  TrayIcon.ShowBalloonHint();
}

void TForm1::NotifySyncFailure(const TAgentSettings& settings) {
  if (settings.ShowTrayIcon != 1) return;
  TrayIcon.BalloonFlags = ui::TBalloonFlags::Error;
  TrayIcon.BalloonHint = kFailureBalloonText;
  TrayIcon.ShowBalloonHint();
  // The icon flashes until FlashTimer ticks; its interval is the FlashSeconds setting.
  TrayIcon.SetAnimate(true);
  FlashTimer.SetEnabled(true);
}

void TForm1::FlashTimerTimer() {
  TrayIcon.SetAnimate(false);
  // The animation can stop on either picture, so the still icon, added first to AnimImages, is put
  // back.
  TrayIcon.SetIconIndex(0);
}

void TForm1::OpenLogViewer() {
  MakeLogFolder();
  // The window is shown before the log is loaded, so it is already open if loading raises. Loading
  // creates an empty log when there is none, which needs the folder.
  auto& viewer = Application().CreateForm<TForm2>(services_.Files, LogFilePath());
  viewer.Show();
  viewer.ShowLog(LoadResultLog(services_.Files, LogFilePath()));
}

void TForm1::N1Click() { OpenLogViewer(); }

void TForm1::TrayIconDblClick() { OpenLogViewer(); }

void TForm1::N2Click() {
  // Clearing leaves a file of zero bytes, so the folder is needed even if nothing was ever logged.
  MakeLogFolder();
  ClearResultLog(services_.Files, LogFilePath());
}

void TForm1::N8Click() { Application().CreateForm<TForm3>(services_.Shell).Show(); }

void TForm1::N6Click() {
  // The file name is appended as it stands, so the directory has to end with a separator; the same
  // holds for the system folder in N7Click.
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
