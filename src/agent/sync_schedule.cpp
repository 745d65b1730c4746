// TSyncSchedule: the Agent's rules for resume, the network's return and back-off.
#include "agent/sync_schedule.h"

#include <algorithm>

#include "agent/schedule_intervals.h"
#include "settings/settings_keys.h"

namespace horalink::agent {

namespace sync_method = settings::sync_method;

TAttemptFailure FailureOf(const sync::TSyncResult& result) {
  // Through the time service too: its exchange's no-reply and network error come back as those outcomes.
  if (result.ClockSet()) return TAttemptFailure::None;
  return sync::RowOf(result.Outcome).NetworkFailure ? TAttemptFailure::Network : TAttemptFailure::Other;
}

void TSyncSchedule::AttemptEnded(TAttemptFailure failure) {
  last_failure_ = failure;
  consecutive_failures_ = failure == TAttemptFailure::None ? 0 : consecutive_failures_ + 1;
}

uint32_t TSyncSchedule::RepeatWait() const {
  uint64_t wait = period_ms_;
  for (int failure = 1; failure < consecutive_failures_ && wait != 0 && wait < kBackOffReachMs; ++failure) {
    wait *= 2;
  }
  return static_cast<uint32_t>(std::min<uint64_t>(wait, kLongestTimerInterval));
}

std::optional<uint32_t> TSyncSchedule::DelayFor(TScheduleEvent event, uint64_t now_ms, bool daily_time_missed) const {
  uint64_t delay = 0;
  if (event == TScheduleEvent::Resume) {
    const bool wanted = mode_ == sync_method::kInterval || mode_ == sync_method::kHourly ||
                        mode_ == sync_method::kAtLogon || (mode_ == sync_method::kDaily && daily_time_missed);
    if (!wanted) return std::nullopt;
    delay = kResumeSettleMs;
  } else {
    if (mode_ < sync_method::kInterval || mode_ > sync_method::kAtLogon) return std::nullopt;
    if (last_failure_ != TAttemptFailure::Network) return std::nullopt;
    delay = kNetworkSettleMs;
  }
  // However often the events come (a message any program of the session can post).
  if (last_start_ms_ && *last_start_ms_ + kShortestEventSpacingMs > now_ms + delay) {
    delay = *last_start_ms_ + kShortestEventSpacingMs - now_ms;
  }
  return static_cast<uint32_t>(delay);
}

}  // namespace horalink::agent
