// The Russian regional formats, the programs' target locale, for systems
// without regional settings and for tests that need the same text everywhere.
#pragma once

#include "platform/regional_formats.h"

namespace horalink::platform {

// Short date "dd.MM.yyyy" (09.12.2025), long time "H:mm:ss" (7:05:09).
class RussianRegionalFormats final : public IRegionalFormats {
 public:
  std::string FormatShortDate(const TSystemTime& fields) override;
  std::string FormatLongTime(const TSystemTime& fields) override;
};

}  // namespace horalink::platform
