// Fuzzes the command line an elevated Configurator reads for the settings
// carried to it. No input may crash or hang; what it accepts must be keys the
// Configurator writes, each once, with values that cannot break a line of
// Settings.ini, and must come back the same through the writer.
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "settings/carried_settings.h"
#include "settings/settings_keys.h"

namespace {

using namespace horalink;

bool IsWrittenKey(std::string_view key) {
  for (const settings::TSettingRow& row : settings::kSettings) {
    if (row.Key == key) return (row.ReadBy & settings::kReadByConfigurator) != 0;
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view arguments(reinterpret_cast<const char*>(data), size);
  const std::optional<settings::TCarriedSettings> carried = settings::ParseCarriedSettings(arguments);
  if (!carried) return 0;
  std::set<std::string> seen;
  for (const settings::TCarriedSetting& setting : *carried) {
    if (!IsWrittenKey(setting.Key) || !seen.insert(setting.Key).second) std::abort();
    if (setting.Value.size() > settings::kMaxCarriedValueBytes) std::abort();
    for (const char c : setting.Value) {
      if (c == '\r' || c == '\n' || c == '\0') std::abort();
    }
  }
  if (settings::ParseCarriedSettings(settings::FormatCarriedSettings(*carried)) != carried) std::abort();
  return 0;
}
