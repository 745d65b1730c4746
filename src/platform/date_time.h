// Local date-times as day counts since 1899-12-30, and their calendar fields.
#pragma once

#include <cstdint>

namespace horalink {

// A local date and time as days since 1899-12-30 00:00; the fraction is the
// time of day. 0 stands for "no time at all" where an operation returns one.
using TLocalDateTime = double;

// Calendar fields of a local date-time, laid out like the Win32 SYSTEMTIME.
struct TSystemTime {
  uint16_t Year = 0;
  uint16_t Month = 0;      // 1..12
  uint16_t DayOfWeek = 0;  // 0 = Sunday
  uint16_t Day = 0;        // 1..31
  uint16_t Hour = 0;
  uint16_t Minute = 0;
  uint16_t Second = 0;
  uint16_t Milliseconds = 0;

  bool operator==(const TSystemTime&) const = default;
};

// Encodes calendar fields (DayOfWeek is ignored) as a day count.
TLocalDateTime EncodeDateTime(const TSystemTime& fields);

// Breaks a day count into calendar fields, rounding the time to the nearest
// millisecond; a time that rounds up to midnight gives the next day.
TSystemTime DecodeDateTime(TLocalDateTime value);

constexpr double kSecondsPerDay = 86400.0;
constexpr double kMillisecondsPerDay = 86400000.0;

}  // namespace horalink
