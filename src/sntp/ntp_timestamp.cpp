// Conversions between local day counts and NTP timestamps.
#include "sntp/ntp_timestamp.h"

#include <cmath>

#include "platform/exception.h"

namespace horalink {
namespace {

constexpr double kMinutesPerDay = 1440.0;
constexpr double kNtpEpochDays = 2.0;  // 1900-01-01 00:00 as a day count
constexpr double kTwoTo32 = 4294967296.0;
// 1601-01-01, where the precise clock counts from, as a day count.
constexpr double kTicksEpochDays = -109205.0;
constexpr double kTicksPerDay = 864000000000.0;
// Seconds from 1601-01-01 to 1900-01-01.
constexpr int64_t kNtpEpochSecondsAfter1601 = 9435484800LL;

}  // namespace

double UtcOffsetInDays(platform::ISystemClock& clock) {
  const platform::TTimeZoneReading tz = clock.ReadTimeZone();
  int32_t bias;
  switch (tz.State) {
    case platform::kTimeZoneIdUnknown:
      bias = tz.Bias;
      break;
    case platform::kTimeZoneIdStandard:
      bias = tz.Bias + tz.StandardBias;
      break;
    case platform::kTimeZoneIdDaylight:
      bias = tz.Bias + tz.DaylightBias;
      break;
    default:
      throw EIdException(clock.SystemErrorText(tz.LastError));
  }
  return bias / kMinutesPerDay;
}

TNtpTimestamp LocalTimeToNtpTimestamp(TLocalDateTime value, platform::ISystemClock& clock) {
  const double s = (UtcOffsetInDays(clock) + value - kNtpEpochDays) * kSecondsPerDay;
  TNtpTimestamp ts;
  // Dates before the NTP epoch, or too far out to count, have no timestamp
  // of their own; they are held at the nearest end of the range.
  if (!(s >= 0.0)) return ts;
  if (s >= 18446744073709551616.0) return TNtpTimestamp {0xFFFFFFFFu, 0xFFFFFFFFu};

  const double whole = std::trunc(s);
  // Whole seconds wrap modulo 2^32, so every era keeps its exact second.
  ts.Seconds = static_cast<uint32_t>(static_cast<uint64_t>(whole) & 0xFFFFFFFFu);
  const double fraction = (s - whole) * kNtpFractionScale;
  ts.Fraction = fraction >= kTwoTo32 ? 0xFFFFFFFFu : static_cast<uint32_t>(fraction);
  return ts;
}

TLocalDateTime NtpTimestampToLocalTime(uint32_t seconds, uint32_t fraction, platform::ISystemClock& clock) {
  const double a = static_cast<double>(seconds);
  const double ms = std::trunc(fraction / kNtpFractionScale * 1000.0);
  return (a + ms / 1000.0) / kSecondsPerDay - UtcOffsetInDays(clock) + kNtpEpochDays;
}

TNtpTime64 UtcTicksToNtp(platform::TUtcTicks ticks) {
  const int64_t since_1900 = ticks - kNtpEpochSecondsAfter1601 * platform::kTicksPerSecond;
  // Floor division, so a reading before 1900 still counts whole seconds down.
  int64_t seconds = since_1900 / platform::kTicksPerSecond;
  int64_t rest = since_1900 % platform::kTicksPerSecond;
  if (rest < 0) {
    rest += platform::kTicksPerSecond;
    --seconds;
  }
  // Rounded up, so a reading on a whole microsecond reads back as that
  // microsecond and not as the one before.
  const auto per_second = static_cast<uint64_t>(platform::kTicksPerSecond);
  const uint64_t fraction = ((static_cast<uint64_t>(rest) << 32) + per_second - 1) / per_second;
  return (static_cast<uint64_t>(seconds) << 32) | fraction;
}

TLocalDateTime UtcTicksToLocalTime(platform::TUtcTicks ticks, platform::ISystemClock& clock) {
  // Whole days and the rest apart, so the day count keeps the ticks' precision.
  const int64_t ticks_per_day = static_cast<int64_t>(kTicksPerDay);
  const int64_t days = ticks / ticks_per_day;
  const int64_t rest = ticks % ticks_per_day;
  return kTicksEpochDays + static_cast<double>(days) + static_cast<double>(rest) / kTicksPerDay -
         UtcOffsetInDays(clock);
}

TLocalDateTime NtpTimestampToLocalTimePrecise(TNtpTime64 value, platform::ISystemClock& clock) {
  const double seconds = static_cast<double>(value >> 32);
  const double fraction = static_cast<double>(value & 0xFFFFFFFFu) / kTwoTo32;
  return (seconds + fraction) / kSecondsPerDay - UtcOffsetInDays(clock) + kNtpEpochDays;
}

double NtpSecondsBetween(TNtpTime64 a, TNtpTime64 b) {
  const auto difference = static_cast<int64_t>(b - a);
  return static_cast<double>(difference) / kTwoTo32;
}

TLocalDateTime NearestEra(TLocalDateTime first_era, TLocalDateTime reference) {
  const double eras = std::round((reference - first_era) / kNtpEraDays);
  if (!std::isfinite(eras)) return first_era;
  return first_era + eras * kNtpEraDays;
}

}  // namespace horalink
