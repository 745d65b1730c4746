// Timer intervals of the schedule from the seconds that Settings.ini holds:
// never wrapped, never below what a server may be asked.
#pragma once

#include <cstdint>

#include "platform/time_server_rules.h"

namespace horalink::agent {

// The longest period a timer keeps (Windows' USER_TIMER_MAXIMUM, about 24.8 days).
inline constexpr uint32_t kLongestTimerInterval = 0x7FFFFFFF;
// A client asks a server at most once in 15 seconds (RFC 4330 section 10).
inline constexpr int32_t kShortestIntervalModeSeconds = platform::kMinSecondsPerExchange;
// The hourly mode's period, and what a synchronisation adds to the daily poll's period.
inline constexpr uint32_t kHourMs = 3600000;
inline constexpr uint32_t kMinuteMs = 60000;

// Seconds as a timer interval in ms: 0 (never ticks) for 0 or less, at most kLongestTimerInterval.
uint32_t TimerIntervalFromSeconds(int32_t seconds);

// The interval mode's period: as TimerIntervalFromSeconds, with 1 to 14 s counting as 15 s.
uint32_t IntervalModePeriod(int32_t seconds);

// An interval a minute longer, at most kLongestTimerInterval.
uint32_t ExtendedByAMinute(uint32_t interval);

}  // namespace horalink::agent
