// Conversions between local day counts and NTP timestamps.
#include "sntp/ntp_timestamp.h"

#include <cmath>

#include "platform/exception.h"

namespace horalink {
namespace {

constexpr double kMinutesPerDay = 1440.0;
constexpr double kNtpEpochDays = 2.0;  // 1900-01-01 00:00 as a day count
constexpr double kTwoTo32 = 4294967296.0;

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

TLocalDateTime NearestEra(TLocalDateTime first_era, TLocalDateTime reference) {
  const double eras = std::round((reference - first_era) / kNtpEraDays);
  if (!std::isfinite(eras)) return first_era;
  return first_era + eras * kNtpEraDays;
}

}  // namespace horalink
