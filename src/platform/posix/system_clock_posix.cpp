// The clock services on POSIX systems: clock_gettime, localtime_r, clock_settime.
#include <time.h>

#include <cerrno>
#include <cstring>
#include <memory>

#include "platform/exception.h"
#include "platform/system_services.h"

namespace horalink::platform {
namespace {

// Offset of local time from UTC in seconds at the given moment, and whether
// daylight saving is in force then.
bool LocalOffsetAt(time_t t, long& gmtoff, bool& is_dst) {
  struct tm local {};
  if (localtime_r(&t, &local) == nullptr) return false;
  // Seconds east of UTC, so a zone ahead of UTC is positive, the opposite sign of the Bias that
  // ReadTimeZone reports.
  gmtoff = local.tm_gmtoff;
  is_dst = local.tm_isdst > 0;
  return true;
}

// Seconds from 1601-01-01 to 1970-01-01, both UTC.
constexpr int64_t kUnixEpochSecondsAfter1601 = 11644473600LL;

class PosixSystemClock final : public ISystemClock {
 public:
  TLocalDateTime ReadLocalTime() override {
    timespec now {};
    clock_gettime(CLOCK_REALTIME, &now);
    struct tm local {};
    localtime_r(&now.tv_sec, &local);
    TSystemTime f;
    // struct tm counts years from 1900 and months from 0; SetLocalTime undoes both shifts.
    f.Year = static_cast<uint16_t>(local.tm_year + 1900);
    f.Month = static_cast<uint16_t>(local.tm_mon + 1);
    f.Day = static_cast<uint16_t>(local.tm_mday);
    f.Hour = static_cast<uint16_t>(local.tm_hour);
    f.Minute = static_cast<uint16_t>(local.tm_min);
    f.Second = static_cast<uint16_t>(local.tm_sec);
    f.Milliseconds = static_cast<uint16_t>(now.tv_nsec / 1000000);
    return EncodeDateTime(f);
  }

  // The zone observes daylight saving when its offset differs somewhere in
  // the year; sampling mid-winter and mid-summer finds that on either hemisphere.
  TUtcTicks ReadPreciseUtc() override {
    timespec now {};
    clock_gettime(CLOCK_REALTIME, &now);
    // A tick is 100 ns, counted from 1601: Unix second 1 plus 500 ns is 11644473601 *
    // kTicksPerSecond + 5.
    return (static_cast<TUtcTicks>(now.tv_sec) + kUnixEpochSecondsAfter1601) * kTicksPerSecond + now.tv_nsec / 100;
  }

  TTimeZoneReading ReadTimeZone() override {
    TTimeZoneReading r;
    const time_t now = time(nullptr);
    long now_off = 0, jan_off = 0, jul_off = 0;
    bool now_dst = false, jan_dst = false, jul_dst = false;
    struct tm utc {};
    // Without the current offset there is nothing to report, so the reading is marked invalid and
    // carries errno.
    if (!LocalOffsetAt(now, now_off, now_dst) || gmtime_r(&now, &utc) == nullptr) {
      r.State = kTimeZoneIdInvalid;
      r.LastError = static_cast<uint32_t>(errno);
      return r;
    }
    struct tm jan {}, jul {};
    // Samples noon UTC on 15 January and 15 July of the current UTC year.
    jan.tm_year = jul.tm_year = utc.tm_year;
    jan.tm_mon = 0;
    jul.tm_mon = 6;
    jan.tm_mday = jul.tm_mday = 15;
    jan.tm_hour = jul.tm_hour = 12;
    LocalOffsetAt(timegm(&jan), jan_off, jan_dst);
    LocalOffsetAt(timegm(&jul), jul_off, jul_dst);

    if (!jan_dst && !jul_dst && jan_off == jul_off) {
      r.State = kTimeZoneIdUnknown;
      // Bias is the minutes to add to local time to get UTC: an offset of 10800 s, three hours
      // ahead, gives -180.
      r.Bias = static_cast<int32_t>(-now_off / 60);
      return r;
    }
    // South of the equator daylight saving falls in January, so the July sample is then the
    // standard one.
    const long standard_off = jan_dst ? jul_off : jan_off;
    const long daylight_off = jan_dst ? jan_off : jul_off;
    r.Bias = static_cast<int32_t>(-standard_off / 60);
    r.StandardBias = 0;
    // Relative to Bias: with offsets of 3600 s standard and 7200 s daylight, Bias is -60 and
    // DaylightBias -60, together -120 in summer.
    r.DaylightBias = static_cast<int32_t>(-(daylight_off - standard_off) / 60);
    r.State = now_dst ? kTimeZoneIdDaylight : kTimeZoneIdStandard;
    return r;
  }

  std::string SystemErrorText(uint32_t code) override {
    return TrimSystemMessage(std::strerror(static_cast<int>(code)));
  }

  // Takes the fields as local time and sets the system-wide clock; false when they cannot be
  // converted or the system refuses, as it does for a process without the privilege.
  bool SetLocalTime(const TSystemTime& f) override {
    struct tm local {};
    local.tm_year = f.Year - 1900;
    local.tm_mon = f.Month - 1;
    local.tm_mday = f.Day;
    local.tm_hour = f.Hour;
    local.tm_min = f.Minute;
    local.tm_sec = f.Second;
    // Lets mktime work out from the zone's rules whether daylight saving applies at that date; 0
    // would claim standard time and shift summer times by the daylight offset.
    local.tm_isdst = -1;
    const time_t seconds = mktime(&local);
    if (seconds == static_cast<time_t>(-1)) return false;
    timespec ts {};
    ts.tv_sec = seconds;
    ts.tv_nsec = static_cast<long>(f.Milliseconds) * 1000000;
    return clock_settime(CLOCK_REALTIME, &ts) == 0;
  }
};

}  // namespace

std::unique_ptr<ISystemClock> CreateSystemClock() { return std::make_unique<PosixSystemClock>(); }

}  // namespace horalink::platform
