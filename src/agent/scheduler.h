// TScheduler: every decision of the Agent's schedule in one pure object.
// Events come in (the start, with or without /onstart; an attempt's end with
// its result; waking; the network back; a timer's due attempt; a daily poll;
// a saved change of the settings) and it answers whether an attempt starts
// now, and when the next attempt and the next poll are due. It has no
// timers and reads no clock: every event brings its moment, so tests drive
// it on virtual time.
#pragma once

#include <cstdint>
#include <optional>

#include "platform/date_time.h"
#include "sync/sync_result.h"

namespace horalink::agent {

// The schedule modes. SyncMethod's digits become one of these in
// ScheduleModeOf only; a digit no mode has is Manual (no schedule).
enum class TScheduleMode { Manual, Interval, Hourly, Daily, AtLogon };
TScheduleMode ScheduleModeOf(int32_t sync_method);

// Why an attempt failed, as far as the schedule cares.
enum class TAttemptFailure {
  None,     // the clock was set
  Network,  // nothing reached a server: no reply, a name that did not resolve, a socket error
  Other,    // a server answered unusably or said stop, the clock could not be set, the service refused
};
TAttemptFailure FailureOf(const sync::TSyncResult& result);

// The pause after waking before the attempt, for the network to come up.
inline constexpr uint32_t kResumeSettleMs = 10000;
// The pause after news of the network before the attempt (the news comes
// in bursts while an interface gets its addresses).
inline constexpr uint32_t kNetworkSettleMs = 3000;
// Attempts that events ask for start at least this far apart (a client asks
// a server at most once in 15 seconds).
inline constexpr uint32_t kShortestEventSpacingMs = 15000;
// The back-off doubles the wait until it is at least this long.
inline constexpr uint32_t kBackOffReachMs = 1024000;

// A moment: the tick count (ms, never going back, sleep included) and the
// local wall-clock time, read together by the caller.
struct TMoment {
  uint64_t Ms = 0;
  TLocalDateTime Local = 0;
};

// What the schedule takes from Settings.ini, in range.
struct TScheduleSettings {
  TScheduleMode Mode = TScheduleMode::Manual;
  uint32_t IntervalMs = 600000;  // the interval mode's period
  uint32_t DailyPollMs = 20000;  // the daily mode's polling period (0: it does not poll)
  int32_t SyncHours = 0;         // the daily mode's hour and minute
  int32_t SyncMinutes = 0;
};

enum class TScheduleEvent {
  Start,            // the Agent started: Settings, StartedAtLogon, LastSuccess
  SettingsChanged,  // a saved change of Settings.ini: Settings
  AttemptDue,       // the interval/hourly timer or the event timer came due
  PollTick,         // the daily poll: Settings as read now
  Resume,           // the computer woke: Settings as read now
  NetworkBack,      // a network interface changed
  AttemptEnded,     // the running attempt ended: Result (nullptr: it raised) and Reported
};

struct TEvent {
  TScheduleEvent Kind = TScheduleEvent::AttemptDue;
  TMoment Now;
  const TScheduleSettings* Settings = nullptr;
  bool StartedAtLogon = false;
  // The local time of the last successful sync known (the stored day).
  std::optional<TLocalDateTime> LastSuccess;
  const sync::TSyncResult* Result = nullptr;
  // Whether the attempt's report went through (a log that could not be
  // written keeps the daily poll as it was, so the minute is tried again).
  bool Reported = true;
};

class TScheduler {
 public:
  // Takes one event; true when an attempt starts now (the caller makes it
  // and tells its end). One attempt at a time: what asks for another while
  // one runs is served right after it ends, as a timer that came due while
  // the window's thread was busy would be.
  bool Handle(const TEvent& event);

  TScheduleMode Mode() const { return settings_.Mode; }
  bool AttemptRunning() const { return running_; }
  // The interval or hourly mode's timer: when its attempt is due.
  std::optional<uint64_t> RepeatDueAt() const { return repeat_due_; }
  // An attempt that waking or the network asked for.
  std::optional<uint64_t> EventDueAt() const { return event_due_; }
  // The next attempt due by a timer (the earlier of the two).
  std::optional<uint64_t> NextAttemptAt() const;
  // The daily poll: whether it runs, its period and when it is next due.
  bool Polling() const { return polling_; }
  uint32_t PollInterval() const { return poll_interval_; }
  std::optional<uint64_t> NextPollAt() const;
  // Whether news of the network may bring an attempt (modes other than manual).
  bool WatchesNetwork() const { return settings_.Mode != TScheduleMode::Manual; }
  // The period that decides how many samples an attempt takes (0: a single
  // attempt a day or a logon).
  uint32_t SamplePeriodMs() const { return period_ms_; }
  // The interval and hourly modes' wait from the end of an attempt to the
  // next: the period; after consecutive failures the period doubled for
  // each failure after the first, until the wait is at least
  // kBackOffReachMs (a period already that long does not grow).
  uint32_t RepeatWait() const;
  int ConsecutiveFailures() const { return consecutive_failures_; }

 private:
  enum class TOrigin { None, Repeat, Event, DailyMinute, Other };
  // The start of a mode, at the Agent's start or when a saved change brings
  // another: its start-up attempt (None for none) and its timers.
  TOrigin StartMode(const TScheduleSettings& settings, TMoment now);
  // The daily poll's step once the hour matched.
  TOrigin DailyStep(const TScheduleSettings& settings, TMoment now);
  void SetPollInterval(uint32_t interval, TMoment now);
  std::optional<uint32_t> EventDelay(TScheduleEvent event, const TScheduleSettings& settings, TMoment now) const;
  void AttemptEnded(const TEvent& event);
  // Starts an attempt of that origin now, or once the running one has ended.
  bool Begin(TOrigin origin, TMoment now);

  TScheduleSettings settings_;
  bool started_at_logon_ = false;
  std::optional<TLocalDateTime> last_success_;
  uint32_t period_ms_ = 0;
  int consecutive_failures_ = 0;
  TAttemptFailure last_failure_ = TAttemptFailure::None;
  std::optional<uint64_t> last_start_ms_;
  bool running_ = false;
  TOrigin running_origin_ = TOrigin::None;
  TOrigin wanted_after_ = TOrigin::None;
  std::optional<uint64_t> repeat_due_;
  std::optional<uint64_t> event_due_;
  bool polling_ = false;
  uint32_t poll_interval_ = 0;
  uint64_t poll_from_ms_ = 0;
  // The local time the Agent last looked at the clock for the daily mode:
  // its start, then each poll.
  TLocalDateTime last_look_ = 0;
};

}  // namespace horalink::agent
