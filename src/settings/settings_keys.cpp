// Reads and writes of the Settings section's keys with their types and defaults.
#include "settings/settings_keys.h"

namespace horalink::settings {

std::string Read(const TIniFile& ini, const TTextSetting& setting) {
  return ini.ReadString(kSection, setting.Key, setting.Default);
}

int32_t Read(const TIniFile& ini, const TIntegerSetting& setting) {
  return ini.ReadInteger(kSection, setting.Key, setting.Default);
}

bool Read(const TIniFile& ini, const TBoolSetting& setting) {
  return ini.ReadBool(kSection, setting.Key, setting.Default);
}

void Write(TIniFile& ini, const TTextSetting& setting, std::string_view value) {
  ini.WriteString(kSection, setting.Key, value);
}

void Write(TIniFile& ini, const TBoolSetting& setting, bool value) {
  ini.WriteBool(kSection, setting.Key, value);
}

}  // namespace horalink::settings
