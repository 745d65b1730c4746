// One read of the Agent's settings from Settings.ini, each number within the
// range its key allows: a value written by hand outside it counts as the
// nearest allowed one, and is named so the Agent can say so in its log.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "agent/scheduler.h"
#include "settings/ini_file.h"

namespace horalink::agent {

// A key whose stored number lay outside its range.
struct TOutOfRange {
  std::string_view Key;
  int32_t Stored;
  int32_t Used;
  int32_t Min, Max;
  bool operator==(const TOutOfRange&) const = default;
};

struct TAgentSettings {
  std::string Servers;
  int32_t Port = 0;
  int32_t TimeoutMs = 0;
  int32_t SyncMethod = 0;
  int32_t IntervalSeconds = 0;
  int32_t SyncHours = 0;
  int32_t SyncMinutes = 0;
  int32_t DailyPollSeconds = 0;
  int32_t FlashSeconds = 0;
  int32_t LogCap = 0;
  int32_t ShowTrayIcon = 0;  // 1 shows the icon and balloons, 0 hides it, others neither
  bool Log = true;
  // The keys read outside their ranges, in the table's order.
  std::vector<TOutOfRange> OutOfRange;
};

// Every key the Agent reads, from one accessor.
TAgentSettings ReadAgentSettings(const settings::TIniFile& ini);

// The value as its key's range allows (the nearest end when outside); a key
// without a range keeps its value.
int32_t WithinRange(std::string_view key, int32_t value);

// The schedule's part, as timer periods.
TScheduleSettings ScheduleSettingsOf(const TAgentSettings& settings);

// The log line's text (after the date and time) for a value outside its range.
std::string OutOfRangeLogText(const TOutOfRange& value);

}  // namespace horalink::agent
