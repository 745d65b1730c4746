// The "--prepare-settings" command's files on Windows: the settings folder in
// ProgramData and the old files in the program's own folder, each opened as
// itself (a link is never followed) and judged by its handle.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "time_service/settings_move.h"

namespace horalink::time_service::win32 {

class TMachineDataFiles : public IMachineDataFiles {
 public:
  // install_folder: the folder of the old files; data_folder: the settings
  // folder; both full paths without a trailing backslash.
  TMachineDataFiles(std::wstring install_folder, std::wstring data_folder);

  // For the running program: its own folder, and %ProgramData%\<data folder name>.
  // Nothing when either cannot be found.
  static std::unique_ptr<TMachineDataFiles> ForThisProgram();

  TDataFolderFacts DataFolder() override;
  TMoveAsideResult MoveDataFolderAside(const std::string& aside_name) override;
  bool CreateDataFolder() override;
  bool DataSettingsExist() override;
  std::optional<std::string> ReadOldSettings(uint64_t max_bytes) override;
  bool WriteDataSettings(std::string_view bytes) override;
  void DeleteOldFiles() override;

 private:
  std::wstring install_folder_;
  std::wstring data_folder_;
};

}  // namespace horalink::time_service::win32
