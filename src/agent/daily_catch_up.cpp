// The daily mode's missed time, and the stored day of the last successful sync.
#include "agent/daily_catch_up.h"

#include <cstdio>

namespace horalink::agent {
namespace {

// The configured minute's start on the day of now; nothing when the hour or
// minute can never match the clock.
std::optional<TLocalDateTime> MinuteStartOnDayOf(TLocalDateTime now, int32_t hours, int32_t minutes) {
  // Checked before the casts below, since a negative number cast to uint16_t would wrap to a large
  // one, -1 becoming 65535.
  if (hours < 0 || hours > 23 || minutes < 0 || minutes > 59) return std::nullopt;
  TSystemTime fields = DecodeDateTime(DayOf(now));
  fields.Hour = static_cast<uint16_t>(hours);
  fields.Minute = static_cast<uint16_t>(minutes);
  return EncodeDateTime(fields);
}

bool SameDay(TLocalDateTime a, TLocalDateTime b) { return DayOf(a) == DayOf(b); }

}  // namespace

TLocalDateTime DayOf(TLocalDateTime moment) {
  const TSystemTime fields = DecodeDateTime(moment);
  TSystemTime day;
  day.Year = fields.Year;
  day.Month = fields.Month;
  day.Day = fields.Day;
  return EncodeDateTime(day);
}

bool DailyTimeMissed(TLocalDateTime now, int32_t hours, int32_t minutes, std::optional<TLocalDateTime> last_success) {
  if (!MinuteStartOnDayOf(now, hours, minutes)) return false;
  // Until the minute is over, the daily poll makes the attempt.
  const TSystemTime clock = DecodeDateTime(now);
  // Compares whole minutes since midnight, seconds ignored. For 9:30, which is 570, a clock of
  // 9:30:59 still gives 570 and is not missed, while 9:31 gives 571 and is.
  if (clock.Hour * 60 + clock.Minute <= hours * 60 + minutes) return false;
  // Only the days are compared, so a last success read back from storage, which has lost its time
  // of day, serves as well as an exact moment.
  return !(last_success && SameDay(*last_success, now));
}

bool DailyTimeMissedSince(TLocalDateTime last_look, TLocalDateTime now, int32_t hours, int32_t minutes,
                          std::optional<TLocalDateTime> last_success) {
  if (!DailyTimeMissed(now, hours, minutes, last_success)) return false;
  const std::optional<TLocalDateTime> minute_start = MinuteStartOnDayOf(now, hours, minutes);
  // The dereference holds because DailyTimeMissed has already returned false for an hour or minute
  // out of range. With 9:30 configured and now 11:00, a last look at 9:20 gives true, but one at
  // 9:30:10 gives false, as the Agent was awake in that minute.
  return *minute_start > last_look;
}

std::string FormatSyncDay(TLocalDateTime moment) {
  const TSystemTime fields = DecodeDateTime(moment);
  char text[32];
  // The remainders cap the year at four digits and the month and day at two, so the text is always
  // the ten characters ParseSyncDay demands.
  std::snprintf(text, sizeof text, "%04u-%02u-%02u", static_cast<unsigned>(fields.Year % 10000),
                static_cast<unsigned>(fields.Month % 100), static_cast<unsigned>(fields.Day % 100));
  return text;
}

std::optional<TLocalDateTime> ParseSyncDay(std::string_view text) {
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') return std::nullopt;
  int numbers[3] = {0, 0, 0};
  const size_t starts[3] = {0, 5, 8};
  const size_t lengths[3] = {4, 2, 2};
  for (int part = 0; part < 3; ++part) {
    for (size_t i = starts[part]; i < starts[part] + lengths[part]; ++i) {
      if (text[i] < '0' || text[i] > '9') return std::nullopt;
      // Builds the number digit by digit: "2024" goes 2, 20, 202, 2024.
      numbers[part] = numbers[part] * 10 + (text[i] - '0');
    }
  }
  const int year = numbers[0], month = numbers[1], day = numbers[2];
  // The month must be known to be 1 to 12 before it indexes the table of days below.
  if (year < 1900 || month < 1 || month > 12 || day < 1) return std::nullopt;
  static constexpr int kDaysInMonth[12] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  // The table allows 29 days in February, so the leap test refuses the rest: 29 February passes
  // for 2000 but not for 1900.
  if (day > kDaysInMonth[month - 1] || (month == 2 && day == 29 && !leap)) return std::nullopt;
  TSystemTime fields;
  fields.Year = static_cast<uint16_t>(year);
  fields.Month = static_cast<uint16_t>(month);
  fields.Day = static_cast<uint16_t>(day);
  return EncodeDateTime(fields);
}

}  // namespace horalink::agent
