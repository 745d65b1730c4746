// Where the programs keep Settings.ini and the Agent's Log.txt.
#include "settings/data_location.h"

#include "platform/folder_path.h"
#include "product/product_info.h"
#include "settings/settings_path.h"

namespace horalink::settings {

bool IsInstalledFolder(std::string_view program_folder, const std::optional<std::string>& recorded_folder) {
  // An unknown program folder counts as portable too, so two empty texts are not compared as the
  // same folder.
  if (!recorded_folder || recorded_folder->empty() || program_folder.empty()) return false;
  return platform::SameFolderPath(program_folder, *recorded_folder);
}

// Paths are built by plain joining: program_data "C:\ProgramData\" becomes that text,
// kDataFolderName, "\" and the file name. No separator is added after a folder passed in, so one
// without its own would run into the next name.
TDataLocation DataLocationFor(bool installed, const std::string& program_folder, const std::string& program_data,
                              const std::string& local_app_data) {
  TDataLocation location;
  location.Installed = installed;
  if (!installed) {
    location.SettingsPath = program_folder + kSettingsFileName;
    location.LogFolder = program_folder;
  } else {
    // The two fallbacks are independent: an empty program_data moves only the settings beside the
    // program, and the log still follows local_app_data.
    const std::string data_folder =
        program_data.empty() ? program_folder : program_data + product::kDataFolderName + "\\";
    location.SettingsPath = data_folder + kSettingsFileName;
    location.LogFolder = local_app_data.empty() ? program_folder : local_app_data + product::kDataFolderName + "\\";
  }
  location.LogPath = location.LogFolder + kLogFileName;
  return location;
}

std::optional<std::string> RecordedInstallFolder(platform::IRegistry& registry) {
  if (!registry.OpenKeyToRead(platform::TRegistryRoot::LocalMachine, product::kTimeServicePolicyKey)) {
    return std::nullopt;
  }
  // The value is copied out before the key is closed, so a missing value still reaches CloseKey.
  std::optional<std::string> folder = registry.ReadString(product::kInstallFolderValue);
  registry.CloseKey();
  return folder;
}

TDataLocation LocateData(const platform::TServices& services) {
  const std::string program_folder = services.Process.ExecutableDirectory();
  const bool installed = IsInstalledFolder(program_folder, RecordedInstallFolder(*services.NewRegistry()));
  // A portable program asks for no known folder; the empty texts are not used in that branch.
  if (!installed) return DataLocationFor(false, program_folder, {}, {});
  return DataLocationFor(true, program_folder, services.Folders.Path(platform::TKnownFolder::ProgramData),
                         services.Folders.Path(platform::TKnownFolder::LocalAppData));
}

}  // namespace horalink::settings
