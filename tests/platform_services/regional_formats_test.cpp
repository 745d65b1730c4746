// Regional date and time formats, and the two-digit hour and minute.
#include <gtest/gtest.h>

#include <string>

#include "platform/regional_formats.h"
#include "platform/russian_regional_formats.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace horalink::platform {
namespace {

TSystemTime Fields(uint16_t year, uint16_t month, uint16_t day, uint16_t hour, uint16_t minute, uint16_t second) {
  TSystemTime f;
  f.Year = year;
  f.Month = month;
  f.Day = day;
  f.Hour = hour;
  f.Minute = minute;
  f.Second = second;
  f.Milliseconds = 999;  // never shown, never rounded up
  return f;
}

struct FormatCase {
  TSystemTime When;
  std::string ShortDate;
  std::string LongTime;
};

// Russian formats: day and month with leading zeros, the hour without one.
const FormatCase kRussianCases[] = {
    {Fields(2025, 12, 9, 7, 5, 9), "09.12.2025", "7:05:09"},
    {Fields(2000, 1, 1, 0, 0, 0), "01.01.2000", "0:00:00"},
    {Fields(1999, 10, 31, 23, 59, 59), "31.10.1999", "23:59:59"},
    {Fields(2024, 2, 29, 12, 30, 0), "29.02.2024", "12:30:00"},
};

TEST(RegionalFormats, RussianFormatsShowTheGivenFields) {
  RussianRegionalFormats formats;
  for (const FormatCase& c : kRussianCases) {
    SCOPED_TRACE(c.ShortDate);
    EXPECT_EQ(formats.FormatShortDate(c.When), c.ShortDate);
    EXPECT_EQ(formats.FormatLongTime(c.When), c.LongTime);
  }
}

TEST(RegionalFormats, HourAndMinuteAreTwoDigits) {
  struct Case {
    uint16_t Hour, Minute;
    const char* HourDigits;
    const char* MinuteDigits;
  };
  const Case cases[] = {{0, 0, "00", "00"}, {7, 5, "07", "05"}, {12, 30, "12", "30"}, {23, 59, "23", "59"}};
  for (const Case& c : cases) {
    const TSystemTime when = Fields(2025, 12, 9, c.Hour, c.Minute, 42);
    EXPECT_EQ(FormatHourDigits(when), c.HourDigits);
    EXPECT_EQ(FormatMinuteDigits(when), c.MinuteDigits);
  }
}

#ifndef _WIN32

// Without Windows regional settings the system's formats are the Russian ones.
TEST(RegionalFormats, SystemFormatsAreTheRussianOnes) {
  auto formats = CreateRegionalFormats();
  for (const FormatCase& c : kRussianCases) {
    SCOPED_TRACE(c.ShortDate);
    EXPECT_EQ(formats->FormatShortDate(c.When), c.ShortDate);
    EXPECT_EQ(formats->FormatLongTime(c.When), c.LongTime);
  }
}

#else

// Wine's ru-RU locale has the short date "dd.MM.yyyy" as Windows has, but the
// long time "HH:mm:ss" where Windows has "H:mm:ss".
TEST(RegionalFormats, SystemFormatsAreThoseOfWinesRussianLocale) {
  wchar_t name[LOCALE_NAME_MAX_LENGTH] = {};
  ASSERT_GT(GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SNAME, name, LOCALE_NAME_MAX_LENGTH), 0);
  ASSERT_EQ(std::wstring(name), L"ru-RU");
  const FormatCase cases[] = {
      {Fields(2025, 12, 9, 7, 5, 9), "09.12.2025", "07:05:09"},
      {Fields(2000, 1, 1, 0, 0, 0), "01.01.2000", "00:00:00"},
      {Fields(1999, 10, 31, 23, 59, 59), "31.10.1999", "23:59:59"},
  };
  auto formats = CreateRegionalFormats();
  for (const FormatCase& c : cases) {
    SCOPED_TRACE(c.ShortDate);
    EXPECT_EQ(formats->FormatShortDate(c.When), c.ShortDate);
    EXPECT_EQ(formats->FormatLongTime(c.When), c.LongTime);
  }
}

// Sets one of the user's regional settings for the life of the object.
class UserLocaleSetting {
 public:
  UserLocaleSetting(LCTYPE type, const wchar_t* value) : type_(type) {
    GetLocaleInfoW(LOCALE_USER_DEFAULT, type_, previous_, LOCALE_NAME_MAX_LENGTH);
    changed_ = SetLocaleInfoW(LOCALE_USER_DEFAULT, type_, value) != 0;
  }
  ~UserLocaleSetting() {
    if (changed_) SetLocaleInfoW(LOCALE_USER_DEFAULT, type_, previous_);
  }
  bool Changed() const { return changed_; }

 private:
  LCTYPE type_;
  wchar_t previous_[LOCALE_NAME_MAX_LENGTH] = {};
  bool changed_ = false;
};

// The formats follow the user's own settings, not only the locale's defaults.
// The setting is the one Windows has for ru-RU, so a run that dies before it
// is restored leaves a Russian format behind.
TEST(RegionalFormats, SystemFormatsFollowTheUsersSettings) {
  const UserLocaleSetting windows_time_format(LOCALE_STIMEFORMAT, L"H:mm:ss");
  ASSERT_TRUE(windows_time_format.Changed());
  auto formats = CreateRegionalFormats();
  EXPECT_EQ(formats->FormatLongTime(Fields(2025, 12, 9, 7, 5, 9)), "7:05:09");
}

#endif

}  // namespace
}  // namespace horalink::platform
