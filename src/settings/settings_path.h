// Where the running program's settings file is.
#pragma once

#include <string>

#include "platform/process.h"

namespace horalink::settings {

// The file's name beside the executable.
inline constexpr const char* kSettingsFileName = "Settings.ini";

// The full path of the running program's settings file: the directory of its
// executable followed by Settings.ini. The working directory plays no part.
std::string SettingsFilePath(platform::IProcessService& process);

}  // namespace horalink::settings
