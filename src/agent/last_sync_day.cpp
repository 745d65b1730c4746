// The day of the last successful sync in HKEY_CURRENT_USER.
#include "agent/last_sync_day.h"

#include "agent/daily_catch_up.h"

namespace horalink::agent {

// Keeps the last successful sync's day as one text value in the registry, written by FormatSyncDay
// and read through ParseSyncDay, so text that is not a valid day counts as none.
std::optional<TLocalDateTime> ReadLastSyncDay(platform::IRegistry& registry) {
  if (!registry.OpenExistingKey(platform::TRegistryRoot::CurrentUser, kAgentStateKey)) return std::nullopt;
  const std::optional<std::string> text = registry.ReadString(kLastSyncDayValue);
  registry.CloseKey();
  return text ? ParseSyncDay(*text) : std::nullopt;
}

void WriteLastSyncDay(platform::IRegistry& registry, TLocalDateTime moment) {
  if (!registry.OpenKey(platform::TRegistryRoot::CurrentUser, kAgentStateKey)) return;
  try {
    // A refused write is swallowed here so that the key is still closed below.
    registry.WriteString(kLastSyncDayValue, FormatSyncDay(moment));
  } catch (const platform::ERegistryException&) {
  }
  registry.CloseKey();
}

}  // namespace horalink::agent
