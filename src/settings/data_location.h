// Where the programs keep Settings.ini and the Agent's Log.txt: beside the
// programs when portable; when installed, the machine's settings in
// ProgramData (administrators' to change) and each user's log in that
// user's own profile.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/known_folders.h"
#include "platform/process.h"
#include "platform/registry.h"
#include "platform/services.h"

namespace horalink::settings {

// The Agent's result log's name.
inline constexpr char kLogFileName[] = "Log.txt";

// Where one program's two files are.
struct TDataLocation {
  // The program is the installed one (the package recorded its folder).
  bool Installed = false;
  std::string SettingsPath;
  // The folder of the log, with its trailing separator, and the log itself.
  std::string LogFolder;
  std::string LogPath;

  bool operator==(const TDataLocation&) const = default;
};

// Whether the program in program_folder is the installed one: the folder the
// package recorded (its install folder, trailing backslash or not) is the
// same folder by Windows' rules (platform::SameFolderPath). Nothing recorded,
// an empty value or another folder: portable.
bool IsInstalledFolder(std::string_view program_folder, const std::optional<std::string>& recorded_folder);

// The paths for an installed or a portable program. Each folder is given with
// its trailing separator. Installed: the settings in program_data's data
// folder, the log in local_app_data's; a known folder the system could not
// name (empty) falls back to the program's folder, which users cannot write
// in an install. Portable: both beside the program.
TDataLocation DataLocationFor(bool installed, const std::string& program_folder, const std::string& program_data,
                              const std::string& local_app_data);

// The install folder the package recorded under the machine's key
// (product::kTimeServicePolicyKey, value product::kInstallFolderValue),
// opened only to read; nothing when the key or the value is missing.
std::optional<std::string> RecordedInstallFolder(platform::IRegistry& registry);

// The one answer for the running program: installed or portable, and its paths.
TDataLocation LocateData(const platform::TServices& services);

}  // namespace horalink::settings
