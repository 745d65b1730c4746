// The Agent's settings, read once and brought within their ranges.
#include "agent/agent_settings.h"

#include "agent/schedule_intervals.h"
#include "settings/settings_keys.h"

namespace horalink::agent {

namespace agent_settings = settings::agent;
using settings::Read;

// Reads the Agent's numbers from the ini file, clamps those whose key has a range and records each
// change made. ReadAgentSettings gathers everything in one structure, ScheduleSettingsOf turns its
// schedule part into what the scheduler takes, and OutOfRangeLogText words a recorded change for
// the log. ScheduleSettingsOf does no range check of its own, so it relies on numbers that have
// been through the read.
int32_t WithinRange(std::string_view key, int32_t value) {
  const std::optional<settings::TIntegerRange> range = settings::RangeOf(key);
  if (!range) return value;
  return value < range->Min ? range->Min : value > range->Max ? range->Max : value;
}

namespace {

// Reads a number and brings it within its key's range, noting a change.
int32_t ReadInRange(const settings::TIniFile& ini, const settings::TIntegerSetting& setting,
                    std::vector<TOutOfRange>& out_of_range) {
  const int32_t stored = Read(ini, setting);
  const int32_t used = WithinRange(setting.Key, stored);
  if (used != stored) {
    // Dereferenced without a check because the value can differ from the stored one only when
    // WithinRange found a range for this same key.
    const settings::TIntegerRange range = *settings::RangeOf(setting.Key);
    out_of_range.push_back(TOutOfRange{setting.Key, stored, used, range.Min, range.Max});
  }
  return used;
}

}  // namespace

TAgentSettings ReadAgentSettings(const settings::TIniFile& ini) {
  TAgentSettings read;
  // An alias into the structure being returned: each ReadInRange call below may append to it, so
  // the order of these calls is the order of the entries.
  std::vector<TOutOfRange>& out = read.OutOfRange;
  read.Servers = Read(ini, agent_settings::LastServer);
  read.Port = ReadInRange(ini, agent_settings::LastPort, out);
  read.TimeoutMs = ReadInRange(ini, agent_settings::LastTimeOut, out);
  read.IntervalSeconds = ReadInRange(ini, agent_settings::MinutesTimerInterval, out);
  read.SyncHours = ReadInRange(ini, agent_settings::SyncHours, out);
  read.SyncMinutes = ReadInRange(ini, agent_settings::SyncMinutes, out);
  read.FlashSeconds = ReadInRange(ini, agent_settings::FlashInterval, out);
  read.LogCap = ReadInRange(ini, agent_settings::LogStrQty, out);
  // Any other mode digit means no schedule, and ShowTrayIcon's other
  // values neither show nor hide the icon: these two keep what they hold.
  read.ShowTrayIcon = Read(ini, agent_settings::ShowTrayIcon);
  read.Log = Read(ini, agent_settings::Log);
  read.SyncMethod = Read(ini, agent_settings::SyncMethod);
  // No range is applied to this number here; it goes as stored to TimerIntervalFromSeconds in
  // ScheduleSettingsOf.
  read.DailyPollSeconds = Read(ini, agent_settings::DailyTimerInterval);
  return read;
}

TScheduleSettings ScheduleSettingsOf(const TAgentSettings& settings) {
  TScheduleSettings schedule;
  schedule.Mode = ScheduleModeOf(settings.SyncMethod);
  schedule.IntervalMs = IntervalModePeriod(settings.IntervalSeconds);
  schedule.DailyPollMs = TimerIntervalFromSeconds(settings.DailyPollSeconds);
  schedule.SyncHours = settings.SyncHours;
  schedule.SyncMinutes = settings.SyncMinutes;
  return schedule;
}

std::string OutOfRangeLogText(const TOutOfRange& value) {
  // For a key K holding 0 with a range of 1 to 10, the text ends "K=0 вне диапазона 1-10,
  // используется 1".
  return "  Параметр " + std::string(value.Key) + "=" + std::to_string(value.Stored) + " вне диапазона " +
         std::to_string(value.Min) + "-" + std::to_string(value.Max) + ", используется " +
         std::to_string(value.Used);
}

}  // namespace horalink::agent
