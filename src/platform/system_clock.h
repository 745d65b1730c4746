// The local clock, the time zone and the right to set the clock.
#pragma once

#include <cstdint>
#include <string>

#include "platform/date_time.h"

namespace horalink::platform {

// Time-zone states as GetTimeZoneInformation returns them.
constexpr uint32_t kTimeZoneIdUnknown = 0;   // the zone has no daylight saving
constexpr uint32_t kTimeZoneIdStandard = 1;
constexpr uint32_t kTimeZoneIdDaylight = 2;
constexpr uint32_t kTimeZoneIdInvalid = 0xFFFFFFFF;

// One reading of the time-zone information; biases in minutes, UTC = local + bias.
struct TTimeZoneReading {
  uint32_t State = kTimeZoneIdUnknown;
  int32_t Bias = 0;
  int32_t StandardBias = 0;
  int32_t DaylightBias = 0;
  uint32_t LastError = 0;  // the cause when State is none of the three
};

// 100-nanosecond ticks since 1601-01-01 00:00 UTC, as Windows counts them.
using TUtcTicks = int64_t;
constexpr int64_t kTicksPerSecond = 10000000;

// The operating system's clock services.
class ISystemClock {
 public:
  virtual ~ISystemClock() = default;

  // The local time, millisecond resolution.
  virtual TLocalDateTime ReadLocalTime() = 0;
  // The time in UTC at the clock's full resolution (Windows: the precise
  // system time where the system has it, else the system time; POSIX: the
  // real-time clock), for timing an exchange finer than a millisecond.
  virtual TUtcTicks ReadPreciseUtc() = 0;
  // Waits until ReadPreciseUtc reaches at and returns that reading: a wait
  // of at most a millisecond, so that a set falls on a chosen instant. It
  // spins on the precise reading (no sleep is that fine); a time already
  // passed returns at once.
  // Never past a millisecond beyond the first reading, and a reading that
  // goes back (the clock set by another meanwhile) ends the wait.
  virtual TUtcTicks WaitForPreciseUtc(TUtcTicks at) {
    TUtcTicks now = ReadPreciseUtc();
    const TUtcTicks limit = now + kTicksPerSecond / 1000;
    while (now < at && now < limit) {
      const TUtcTicks next = ReadPreciseUtc();
      if (next < now) return next;
      now = next;
    }
    return now;
  }
  virtual TTimeZoneReading ReadTimeZone() = 0;
  // The system's text for an error code, trailing blanks and full stops removed.
  virtual std::string SystemErrorText(uint32_t code) = 0;

  // Sets the local clock from calendar fields; true on success. Whoever
  // calls it holds the right to (see IClockPrivilege).
  virtual bool SetLocalTime(const TSystemTime& fields) = 0;
};

// The right to set the clock. The operations mirror the Windows
// access-token sequence; a platform without tokens reports IsNtFamily()
// false and they are never called.
class IClockPrivilege {
 public:
  virtual ~IClockPrivilege() = default;

  virtual bool IsNtFamily() = 0;
  // Opens the process token for adjusting and querying privileges.
  virtual bool OpenProcessToken() = 0;
  // Looks up the system-time privilege; the outcome is not reported.
  virtual void LookupSystemTimePrivilege() = 0;
  // Enables the privilege, saving the previous state; false when the call failed.
  virtual bool EnableSystemTimePrivilege() = 0;
  // Restores the saved privilege state; the outcome is ignored.
  virtual void RestorePrivileges() = 0;
  virtual void CloseToken() = 0;

  // True when this process can enable the system-time privilege: the token
  // opens and the privilege is really granted, not just a call that succeeds
  // without assigning it. The token is left as it was. True where the system
  // has no such privilege (the consumer family, POSIX): there is nothing a
  // helper could do better there.
  virtual bool CanEnableSystemTimePrivilege() = 0;
};

}  // namespace horalink::platform
