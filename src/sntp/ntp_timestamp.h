// Conversions between local day counts and NTP timestamps.
#pragma once

#include <cstdint>

#include "platform/date_time.h"
#include "platform/system_clock.h"

namespace horalink {

// An NTP timestamp in host byte order: whole seconds since 1900-01-01 00:00
// UTC and the part of a second as a 32-bit fraction.
struct TNtpTimestamp {
  uint32_t Seconds = 0;
  uint32_t Fraction = 0;
  bool operator==(const TNtpTimestamp&) const = default;
};

// The scale between a fraction word and one second, 2^32 + 1, as the
// timestamps of this program have always been written and read with it.
constexpr double kNtpFractionScale = 4294967297.0;
// One NTP era, 2^32 seconds, in days.
constexpr double kNtpEraDays = 4294967296.0 / 86400.0;

// Distance from local time to UTC in days (UTC = local + offset), from the
// time-zone state in force now. Raises EIdException when it cannot be read.
double UtcOffsetInDays(platform::ISystemClock& clock);

// A local date-time as an NTP timestamp; whole seconds wrap modulo 2^32.
TNtpTimestamp LocalTimeToNtpTimestamp(TLocalDateTime value, platform::ISystemClock& clock);

// An NTP timestamp, read in the first era (1900-2036), as a local date-time,
// truncated to whole milliseconds.
TLocalDateTime NtpTimestampToLocalTime(uint32_t seconds, uint32_t fraction, platform::ISystemClock& clock);

// A 64-bit NTP timestamp: seconds in the high word, fraction in the low.
using TNtpTime64 = uint64_t;

// A precise UTC clock reading as an NTP timestamp, exact to the fraction
// word's resolution; whole seconds wrap modulo 2^32.
TNtpTime64 UtcTicksToNtp(platform::TUtcTicks ticks);

// A precise UTC clock reading as a local date-time, nothing truncated.
TLocalDateTime UtcTicksToLocalTime(platform::TUtcTicks ticks, platform::ISystemClock& clock);

// An NTP timestamp, read in the first era, as a local date-time with its
// fraction kept (not truncated to the millisecond).
TLocalDateTime NtpTimestampToLocalTimePrecise(TNtpTime64 value, platform::ISystemClock& clock);

// b - a in seconds for two timestamps less than 68 years apart, whatever
// NTP era each is in (RFC 5905 section 6: the difference is taken modulo 2^64).
double NtpSecondsBetween(TNtpTime64 a, TNtpTime64 b);

// The value that lies a whole number of NTP eras from first_era and nearest
// to reference (RFC 5905 section 6): a timestamp read in the first era moved
// into the era of the local clock.
TLocalDateTime NearestEra(TLocalDateTime first_era, TLocalDateTime reference);

}  // namespace horalink
