// Timer intervals of the schedule.
#include "agent/schedule_intervals.h"

namespace horalink::agent {

uint32_t TimerIntervalFromSeconds(int32_t seconds) {
  if (seconds <= 0) return 0;
  // The product needs 64 bits: 5,000,000 s makes 5,000,000,000 ms, which no uint32_t holds and the
  // cap turns into 2,147,483,647.
  const uint64_t ms = static_cast<uint64_t>(seconds) * 1000;
  return ms > kLongestTimerInterval ? kLongestTimerInterval : static_cast<uint32_t>(ms);
}

uint32_t IntervalModePeriod(int32_t seconds) {
  // Zero and negative values skip the raise, so an interval that is off stays 0.
  if (seconds > 0 && seconds < kShortestIntervalModeSeconds) seconds = kShortestIntervalModeSeconds;
  return TimerIntervalFromSeconds(seconds);
}

uint32_t ExtendedByAMinute(uint32_t interval) {
  const uint64_t extended = static_cast<uint64_t>(interval) + kMinuteMs;
  return extended > kLongestTimerInterval ? kLongestTimerInterval : static_cast<uint32_t>(extended);
}

}  // namespace horalink::agent
