// Entry point of horalink-sync.
#include <iostream>
#include <string>
#include <vector>

#include "platform/file_system.h"
#include "platform/process.h"
#include "platform/system_services.h"
#include "settings/ini_file.h"
#include "settings/settings_path.h"
#include "sync_tool/sync_tool.h"

int main(int argc, char** argv) {
  using namespace horalink;
  std::vector<std::string> args(argv + 1, argv + argc);
  auto network = platform::CreateNetwork();
  auto clock = platform::CreateSystemClock();
  auto files = platform::CreateFileSystem();
  auto process = platform::CreateProcessService();
  // The defaults come from Settings.ini beside this executable, as the Agent reads them.
  const settings::TIniFile ini(*files, settings::SettingsFilePath(*process));
  return sync_tool::RunSyncTool(args, sync_tool::ReadServerDefaults(ini), *network, *clock, std::cout, std::cerr);
}
