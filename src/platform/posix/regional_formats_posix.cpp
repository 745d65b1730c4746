// The regional formats on POSIX systems, which have no Windows regional
// settings: the Russian formats of the programs' target locale.
#include <memory>

#include "platform/russian_regional_formats.h"

namespace horalink::platform {

std::unique_ptr<IRegionalFormats> CreateRegionalFormats() { return std::make_unique<RussianRegionalFormats>(); }

}  // namespace horalink::platform
