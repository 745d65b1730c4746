// The clock services on Windows: GetLocalTime, the precise UTC reading,
// GetTimeZoneInformation and SetLocalTime.
#include <windows.h>

#include <memory>

#include "platform/system_services.h"
#include "platform/win32/system_time_win32.h"
#include "platform/win32/text_win32.h"

namespace horalink::platform {
namespace {

using TReadFileTime = void(WINAPI*)(FILETIME*);

// GetSystemTimePreciseAsFileTime where the system has it (Windows 8 and
// later), else GetSystemTimeAsFileTime, whose steps are the timer's tick
// (about 15.6 ms on Windows 7). Windows 7 lacks the export, so it is looked
// up rather than imported: a static import would stop the program loading.
TReadFileTime FindPreciseReading() {
  if (const HMODULE kernel32 = GetModuleHandleW(L"kernel32.dll")) {
    if (const FARPROC precise = GetProcAddress(kernel32, "GetSystemTimePreciseAsFileTime")) {
      return reinterpret_cast<TReadFileTime>(reinterpret_cast<void*>(precise));
    }
  }
  return &GetSystemTimeAsFileTime;
}

class Win32SystemClock final : public ISystemClock {
 public:
  TLocalDateTime ReadLocalTime() override {
    SYSTEMTIME st;
    GetLocalTime(&st);
    return EncodeDateTime(win32::FromSystemTime(st));
  }

  TUtcTicks ReadPreciseUtc() override {
    FILETIME ft {};
    read_file_time_(&ft);
    return static_cast<TUtcTicks>((static_cast<uint64_t>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime);
  }

  TTimeZoneReading ReadTimeZone() override {
    TIME_ZONE_INFORMATION tz {};
    TTimeZoneReading r;
    r.State = GetTimeZoneInformation(&tz);
    r.LastError = GetLastError();
    r.Bias = tz.Bias;
    r.StandardBias = tz.StandardBias;
    r.DaylightBias = tz.DaylightBias;
    return r;
  }

  std::string SystemErrorText(uint32_t code) override { return win32::Win32ErrorText(code); }

  bool SetLocalTime(const TSystemTime& fields) override {
    const SYSTEMTIME st = win32::ToSystemTime(fields);
    return ::SetLocalTime(&st) != 0;
  }

 private:
  const TReadFileTime read_file_time_ = FindPreciseReading();
};

}  // namespace

std::unique_ptr<ISystemClock> CreateSystemClock() { return std::make_unique<Win32SystemClock>(); }

}  // namespace horalink::platform
