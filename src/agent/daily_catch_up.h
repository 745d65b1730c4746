// The daily mode's missed time: a day whose configured minute went by while
// the Agent was not running or the computer slept, with no successful sync
// that day, gets its attempt when the Agent starts or the computer wakes.
// Local wall-clock times, so a day with a daylight-saving change counts its
// minutes as the clock shows them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/date_time.h"

namespace horalink::agent {

// The start of the day of a local date-time.
TLocalDateTime DayOf(TLocalDateTime moment);

// Whether, at now, the day's minute hours:minutes is over (a valid hour 0-23
// and minute 0-59; any other never is) and the day has had no successful
// sync (last_success: the local time of the last one known, if any).
bool DailyTimeMissed(TLocalDateTime now, int32_t hours, int32_t minutes, std::optional<TLocalDateTime> last_success);

// The same, and the minute began after last_look, the last time the Agent
// looked at the clock (its start or its last daily poll): so the minute
// passed unseen, while the computer slept.
bool DailyTimeMissedSince(TLocalDateTime last_look, TLocalDateTime now, int32_t hours, int32_t minutes,
                          std::optional<TLocalDateTime> last_success);

// The day of a successful sync as stored ("YYYY-MM-DD"), and read back;
// nothing for any other text.
std::string FormatSyncDay(TLocalDateTime moment);
std::optional<TLocalDateTime> ParseSyncDay(std::string_view text);

}  // namespace horalink::agent
