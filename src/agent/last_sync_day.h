// The day of the user's last successful sync, kept in the user's part of the
// registry so that a daily-mode Agent started later that day, or woken,
// knows the day had its sync.
#pragma once

#include <optional>

#include "platform/date_time.h"
#include "platform/registry.h"

namespace horalink::agent {

inline constexpr char kAgentStateKey[] = "Software\\Horalink\\Agent";
inline constexpr char kLastSyncDayValue[] = "LastSuccessfulSyncDay";

// The stored day, or nothing when none is stored or it is not a day.
std::optional<TLocalDateTime> ReadLastSyncDay(platform::IRegistry& registry);
// Stores the day of moment. A registry that refuses loses only the
// catch-up's knowledge, so a failure is not raised.
void WriteLastSyncDay(platform::IRegistry& registry, TLocalDateTime moment);

}  // namespace horalink::agent
