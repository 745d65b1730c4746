// The two-digit hour and minute of a time of day, the same in every region.
#include "platform/regional_formats.h"

#include <cstdio>

namespace horalink::platform {
namespace {

std::string TwoDigits(unsigned value) {
  char text[8];
  std::snprintf(text, sizeof text, "%02u", value);
  return text;
}

}  // namespace

std::string FormatHourDigits(const TSystemTime& fields) { return TwoDigits(fields.Hour); }

std::string FormatMinuteDigits(const TSystemTime& fields) { return TwoDigits(fields.Minute); }

}  // namespace horalink::platform
