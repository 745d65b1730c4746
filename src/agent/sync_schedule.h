// When the Agent makes its next attempt beyond the fixed timers: after the
// computer wakes, when the network comes back after an attempt that failed
// for lack of it, and how long the interval and hourly modes wait after
// failures (back-off). Pure: times are given by the caller (milliseconds of
// a clock that never goes back, sleep included), so tests drive it.
#pragma once

#include <cstdint>
#include <optional>

#include "sync/sync_result.h"

namespace horalink::agent {

// Why an attempt failed, as far as the schedule cares.
enum class TAttemptFailure {
  None,     // the clock was set
  Network,  // nothing reached a server: no reply, a name that did not resolve, a socket error
  Other,    // a server answered unusably or said stop, the clock could not be set, the service refused
};
TAttemptFailure FailureOf(const sync::TSyncResult& result);

// The events, besides the timers, that may ask for an attempt.
enum class TScheduleEvent { Resume, NetworkBack };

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

class TSyncSchedule {
 public:
  // mode is SyncMethod; period_ms the interval or hourly mode's period (0:
  // the timer never ticks, and no back-off applies).
  TSyncSchedule(int32_t mode, uint32_t period_ms) : mode_(mode), period_ms_(period_ms) {}

  int32_t Mode() const { return mode_; }
  uint32_t Period() const { return period_ms_; }

  // An attempt started at now_ms, and ended with this failure (or none).
  void AttemptStarted(uint64_t now_ms) { last_start_ms_ = now_ms; }
  void AttemptEnded(TAttemptFailure failure);

  // The interval and hourly modes' wait from the end of an attempt to the
  // next: the period; after consecutive failures the period doubled for
  // each failure after the first, until the wait is at least
  // kBackOffReachMs (a period already that long does not grow). A success
  // brings back the period.
  uint32_t RepeatWait() const;
  int ConsecutiveFailures() const { return consecutive_failures_; }
  TAttemptFailure LastFailure() const { return last_failure_; }

  // The delay from now_ms to the attempt an event asks for, or nothing:
  // - Resume: modes 1, 2 and 4 after kResumeSettleMs; mode 3 only when
  //   daily_time_missed says the day's time passed while asleep with no
  //   successful sync that day.
  // - NetworkBack: modes 1 to 4, when the last attempt failed for the
  //   network, after kNetworkSettleMs.
  // Either no sooner than kShortestEventSpacingMs after the last attempt started.
  std::optional<uint32_t> DelayFor(TScheduleEvent event, uint64_t now_ms, bool daily_time_missed = false) const;

 private:
  int32_t mode_;
  uint32_t period_ms_;
  int consecutive_failures_ = 0;
  TAttemptFailure last_failure_ = TAttemptFailure::None;
  std::optional<uint64_t> last_start_ms_;
};

}  // namespace horalink::agent
