// TScheduler: the Agent's schedule as events in, decisions out.
#include "agent/scheduler.h"

#include <algorithm>

#include "agent/daily_catch_up.h"
#include "agent/schedule_intervals.h"
#include "settings/settings_keys.h"
#include "sync/sync_outcome.h"

namespace horalink::agent {

TScheduleMode ScheduleModeOf(int32_t sync_method) {
  switch (sync_method) {
    case settings::sync_method::kInterval:
      return TScheduleMode::Interval;
    case settings::sync_method::kHourly:
      return TScheduleMode::Hourly;
    case settings::sync_method::kDaily:
      return TScheduleMode::Daily;
    case settings::sync_method::kAtLogon:
      return TScheduleMode::AtLogon;
    default:  // kManual, and any digit no mode has
      return TScheduleMode::Manual;
  }
}

TAttemptFailure FailureOf(const sync::TSyncResult& result) {
  // Through the time service too: its exchange's no-reply and network error come back as those outcomes.
  if (result.ClockSet()) return TAttemptFailure::None;
  return sync::RowOf(result.Outcome).NetworkFailure ? TAttemptFailure::Network : TAttemptFailure::Other;
}

namespace {

bool InHour(TMoment now, int32_t hours) { return DecodeDateTime(now.Local).Hour == hours; }
bool InMinute(TMoment now, int32_t minutes) { return DecodeDateTime(now.Local).Minute == minutes; }

}  // namespace

bool TScheduler::Handle(const TEvent& event) {
  const TMoment now = event.Now;
  switch (event.Kind) {
    case TScheduleEvent::Start:
      started_at_logon_ = event.StartedAtLogon;
      last_success_ = event.LastSuccess;
      return Begin(StartMode(*event.Settings, now), now);
    case TScheduleEvent::SettingsChanged: {
      const TScheduleSettings& changed = *event.Settings;
      if (changed.Mode != settings_.Mode) {
        // A new mode starts as it would at start-up, with its own start-up attempt if it has one.
        wanted_after_ = TOrigin::None;
        running_origin_ = TOrigin::Other;
        return Begin(StartMode(changed, now), now);
      }
      // The same mode keeps its phase unless its own period changed; then
      // the new period starts now.
      if (changed.IntervalMs != settings_.IntervalMs && settings_.Mode == TScheduleMode::Interval) {
        period_ms_ = changed.IntervalMs;
        consecutive_failures_ = 0;
        last_failure_ = TAttemptFailure::None;
        last_start_ms_.reset();
        if (repeat_due_) repeat_due_ = now.Ms + period_ms_;
      }
      if (changed.DailyPollMs != settings_.DailyPollMs) SetPollInterval(changed.DailyPollMs, now);
      settings_ = changed;
      return false;
    }
    case TScheduleEvent::AttemptDue:
      if (event_due_ && *event_due_ <= now.Ms) {
        event_due_.reset();
        return Begin(TOrigin::Event, now);
      }
      if (repeat_due_ && *repeat_due_ <= now.Ms) {
        repeat_due_.reset();
        return Begin(TOrigin::Repeat, now);
      }
      return false;
    case TScheduleEvent::PollTick:
      if (!polling_) return false;
      poll_from_ms_ = now.Ms;
      last_look_ = now.Local;
      // The day's attempt is on its way.
      if (running_) return false;
      if (!InHour(now, event.Settings->SyncHours)) return false;
      return Begin(DailyStep(*event.Settings, now), now);
    case TScheduleEvent::Resume:
    case TScheduleEvent::NetworkBack: {
      const std::optional<uint32_t> delay =
          EventDelay(event.Kind, event.Settings != nullptr ? *event.Settings : settings_, now);
      // An attempt already on its way is not put off by more events; the
      // interval and hourly modes' own timer waits for it.
      if (delay && !event_due_) {
        event_due_ = now.Ms + *delay;
        repeat_due_.reset();
      }
      return false;
    }
    case TScheduleEvent::AttemptEnded: {
      AttemptEnded(event);
      const TOrigin wanted = wanted_after_;
      wanted_after_ = TOrigin::None;
      return Begin(wanted, now);
    }
  }
  return false;
}

TScheduler::TOrigin TScheduler::StartMode(const TScheduleSettings& settings, TMoment now) {
  settings_ = settings;
  period_ms_ = settings.Mode == TScheduleMode::Interval ? settings.IntervalMs
               : settings.Mode == TScheduleMode::Hourly ? kHourMs
                                                         : 0;
  consecutive_failures_ = 0;
  last_failure_ = TAttemptFailure::None;
  last_start_ms_.reset();
  repeat_due_.reset();
  event_due_.reset();
  polling_ = false;
  poll_interval_ = settings.DailyPollMs;
  poll_from_ms_ = now.Ms;
  last_look_ = now.Local;
  switch (settings.Mode) {
    case TScheduleMode::Manual:
      return TOrigin::None;
    case TScheduleMode::Interval:
    case TScheduleMode::Hourly:
      return TOrigin::Repeat;
    case TScheduleMode::Daily: {
      polling_ = true;
      if (InHour(now, settings.SyncHours)) {
        if (const TOrigin step = DailyStep(settings, now); step != TOrigin::None) return step;
      }
      // Started after the day's minute, on a day without a successful sync:
      // the day's attempt now rather than tomorrow.
      if (DailyTimeMissed(now.Local, settings.SyncHours, settings.SyncMinutes, last_success_)) return TOrigin::Other;
      return TOrigin::None;
    }
    case TScheduleMode::AtLogon:
      return started_at_logon_ ? TOrigin::Other : TOrigin::None;
  }
  return TOrigin::None;
}

TScheduler::TOrigin TScheduler::DailyStep(const TScheduleSettings& settings, TMoment now) {
  // In the minute: the attempt, whose end lengthens the poll by a minute so
  // that one attempt is made per day. Outside it: the normal poll again.
  if (InMinute(now, settings.SyncMinutes)) return TOrigin::DailyMinute;
  SetPollInterval(settings.DailyPollMs, now);
  return TOrigin::None;
}

void TScheduler::SetPollInterval(uint32_t interval, TMoment now) {
  // The same period keeps the poll's phase; another starts it afresh.
  if (interval == poll_interval_) return;
  poll_interval_ = interval;
  poll_from_ms_ = now.Ms;
}

std::optional<uint64_t> TScheduler::NextAttemptAt() const {
  if (repeat_due_ && event_due_) return std::min(*repeat_due_, *event_due_);
  return repeat_due_ ? repeat_due_ : event_due_;
}

std::optional<uint64_t> TScheduler::NextPollAt() const {
  if (!polling_ || poll_interval_ == 0) return std::nullopt;
  return poll_from_ms_ + poll_interval_;
}

uint32_t TScheduler::RepeatWait() const {
  uint64_t wait = period_ms_;
  for (int failure = 1; failure < consecutive_failures_ && wait != 0 && wait < kBackOffReachMs; ++failure) {
    wait *= 2;
  }
  return static_cast<uint32_t>(std::min<uint64_t>(wait, kLongestTimerInterval));
}

std::optional<uint32_t> TScheduler::EventDelay(TScheduleEvent event, const TScheduleSettings& settings,
                                               TMoment now) const {
  uint64_t delay = 0;
  const TScheduleMode mode = settings_.Mode;
  if (event == TScheduleEvent::Resume) {
    const bool wanted = mode == TScheduleMode::Interval || mode == TScheduleMode::Hourly ||
                        mode == TScheduleMode::AtLogon ||
                        (mode == TScheduleMode::Daily &&
                         DailyTimeMissedSince(last_look_, now.Local, settings.SyncHours, settings.SyncMinutes,
                                              last_success_));
    if (!wanted) return std::nullopt;
    delay = kResumeSettleMs;
  } else {
    if (mode == TScheduleMode::Manual || last_failure_ != TAttemptFailure::Network) return std::nullopt;
    delay = kNetworkSettleMs;
  }
  // However often the events come (a message any program of the session can post).
  if (last_start_ms_ && *last_start_ms_ + kShortestEventSpacingMs > now.Ms + delay) {
    delay = *last_start_ms_ + kShortestEventSpacingMs - now.Ms;
  }
  return static_cast<uint32_t>(delay);
}

void TScheduler::AttemptEnded(const TEvent& event) {
  const TMoment now = event.Now;
  const TOrigin origin = running_origin_;
  running_ = false;
  running_origin_ = TOrigin::None;
  // An attempt that raised tells nothing of the servers or the network.
  if (event.Result != nullptr) {
    last_failure_ = FailureOf(*event.Result);
    consecutive_failures_ = last_failure_ == TAttemptFailure::None ? 0 : consecutive_failures_ + 1;
    if (event.Result->ClockSet()) last_success_ = now.Local;
  }
  switch (settings_.Mode) {
    case TScheduleMode::Interval:
    case TScheduleMode::Hourly:
      // The period counts from the end of the attempt, whatever it did,
      // unless an attempt an event asked for is on its way.
      if (!event_due_) {
        const uint32_t wait = RepeatWait();
        if (wait != 0) {
          repeat_due_ = now.Ms + wait;
        } else {
          repeat_due_.reset();
        }
      }
      break;
    case TScheduleMode::Daily:
      if (origin == TOrigin::DailyMinute && event.Result != nullptr && event.Reported) {
        SetPollInterval(ExtendedByAMinute(poll_interval_), now);
      }
      break;
    case TScheduleMode::Manual:
    case TScheduleMode::AtLogon:
      break;
  }
}

bool TScheduler::Begin(TOrigin origin, TMoment now) {
  if (origin == TOrigin::None) return false;
  if (running_) {
    if (wanted_after_ == TOrigin::None) wanted_after_ = origin;
    return false;
  }
  running_ = true;
  running_origin_ = origin;
  last_start_ms_ = now.Ms;
  return true;
}

}  // namespace horalink::agent
