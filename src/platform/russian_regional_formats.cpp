// The Russian regional formats: short date "dd.MM.yyyy", long time "H:mm:ss".
#include "platform/russian_regional_formats.h"

#include <cstdio>

namespace horalink::platform {

// Writes calendar fields as Russian date and time text in fixed patterns, without asking the
// system's regional settings. Values are printed as they stand, with no range check; snprintf cuts
// anything that would overrun the local buffer.
std::string RussianRegionalFormats::FormatShortDate(const TSystemTime& fields) {
  char text[32];
  std::snprintf(text, sizeof text, "%02u.%02u.%04u", unsigned {fields.Day}, unsigned {fields.Month},
                unsigned {fields.Year});
  return text;
}

std::string RussianRegionalFormats::FormatLongTime(const TSystemTime& fields) {
  char text[32];
  // The hour alone has no padding: 7, 5, 9 gives 7:05:09, and midnight starts with a single 0.
  std::snprintf(text, sizeof text, "%u:%02u:%02u", unsigned {fields.Hour}, unsigned {fields.Minute},
                unsigned {fields.Second});
  return text;
}

}  // namespace horalink::platform
