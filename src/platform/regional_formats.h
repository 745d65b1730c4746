// The user's regional date and time formats, and the two-digit hour and
// minute of a time of day.
#pragma once

#include <memory>
#include <string>

#include "platform/date_time.h"

namespace horalink::platform {

// Formats calendar fields that the caller read from the clock; the formats
// never read the clock themselves. The fields are a valid date and time, as
// DecodeDateTime gives them.
class IRegionalFormats {
 public:
  virtual ~IRegionalFormats() = default;

  // The date in the user's short date format.
  virtual std::string FormatShortDate(const TSystemTime& fields) = 0;
  // The time of day in the user's long time format.
  virtual std::string FormatLongTime(const TSystemTime& fields) = 0;
};

// The regional formats of the system this program is built for.
std::unique_ptr<IRegionalFormats> CreateRegionalFormats();

// The hour of the 24-hour clock as two digits, "00" to "23" (the pattern "hh").
std::string FormatHourDigits(const TSystemTime& fields);
// The minute as two digits, "00" to "59" (the pattern "nn").
std::string FormatMinuteDigits(const TSystemTime& fields);

}  // namespace horalink::platform
