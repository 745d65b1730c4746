// Conversions between calendar fields and the Win32 SYSTEMTIME.
#pragma once

#include <windows.h>

#include "platform/date_time.h"

namespace horalink::platform::win32 {

// Copies the eight calendar fields one by one between the two structures, in either direction.
// Nothing is range-checked or shifted between time zones, so the caller must know whether the
// fields are local or UTC.
inline SYSTEMTIME ToSystemTime(const TSystemTime& f) {
  SYSTEMTIME st {};
  st.wYear = f.Year;
  st.wMonth = f.Month;
  st.wDayOfWeek = f.DayOfWeek;
  st.wDay = f.Day;
  st.wHour = f.Hour;
  st.wMinute = f.Minute;
  st.wSecond = f.Second;
  st.wMilliseconds = f.Milliseconds;
  return st;
}

inline TSystemTime FromSystemTime(const SYSTEMTIME& st) {
  TSystemTime f;
  f.Year = st.wYear;
  f.Month = st.wMonth;
  f.DayOfWeek = st.wDayOfWeek;
  f.Day = st.wDay;
  f.Hour = st.wHour;
  f.Minute = st.wMinute;
  f.Second = st.wSecond;
  f.Milliseconds = st.wMilliseconds;
  return f;
}

}  // namespace horalink::platform::win32
