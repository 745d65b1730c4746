// Where the running program's settings file is.
#include "settings/settings_path.h"

namespace horalink::settings {

std::string SettingsFilePath(platform::IProcessService& process) {
  return process.ExecutableDirectory() + kSettingsFileName;
}

}  // namespace horalink::settings
