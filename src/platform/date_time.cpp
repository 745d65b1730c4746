// Calendar arithmetic for day counts (proleptic Gregorian calendar).
#include "platform/date_time.h"

#include <cmath>

namespace horalink {
namespace {

// Day count 0 is 1899-12-30; the civil algorithms below count from 1970-01-01.
constexpr int64_t kDaysFrom1899To1970 = 25569;

// Days since 1970-01-01 of a civil date (H. Hinnant's days_from_civil).
int64_t DaysFromCivil(int64_t y, unsigned m, unsigned d) {
  y -= m <= 2;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

// Civil date of a day count since 1970-01-01 (H. Hinnant's civil_from_days).
void CivilFromDays(int64_t z, int64_t& y, unsigned& m, unsigned& d) {
  z += 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  y = static_cast<int64_t>(yoe) + era * 400;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  d = doy - (153 * mp + 2) / 5 + 1;
  m = mp < 10 ? mp + 3 : mp - 9;
  y += m <= 2;
}

}  // namespace

TLocalDateTime EncodeDateTime(const TSystemTime& f) {
  const int64_t days = DaysFromCivil(f.Year, f.Month, f.Day) + kDaysFrom1899To1970;
  const double ms = ((f.Hour * 60.0 + f.Minute) * 60.0 + f.Second) * 1000.0 + f.Milliseconds;
  return static_cast<double>(days) + ms / kMillisecondsPerDay;
}

TSystemTime DecodeDateTime(TLocalDateTime value) {
  // Whole milliseconds since the epoch, rounded to nearest; a time of day
  // that rounds up to 24:00 carries into the next day by itself.
  const auto total_ms = static_cast<int64_t>(std::llround(value * kMillisecondsPerDay));
  const int64_t ms_per_day = 86400000;
  int64_t days = total_ms / ms_per_day;
  int64_t ms_of_day = total_ms % ms_per_day;
  if (ms_of_day < 0) {
    ms_of_day += ms_per_day;
    --days;
  }
  int64_t year = 0;
  unsigned month = 0, day = 0;
  CivilFromDays(days - kDaysFrom1899To1970, year, month, day);

  TSystemTime f;
  f.Year = static_cast<uint16_t>(year);
  f.Month = static_cast<uint16_t>(month);
  f.Day = static_cast<uint16_t>(day);
  // 1899-12-30 was a Saturday (6).
  f.DayOfWeek = static_cast<uint16_t>(((days % 7) + 7 + 6) % 7);
  f.Hour = static_cast<uint16_t>(ms_of_day / 3600000);
  f.Minute = static_cast<uint16_t>(ms_of_day / 60000 % 60);
  f.Second = static_cast<uint16_t>(ms_of_day / 1000 % 60);
  f.Milliseconds = static_cast<uint16_t>(ms_of_day % 1000);
  return f;
}

}  // namespace horalink
