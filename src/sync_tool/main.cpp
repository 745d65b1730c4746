// Entry point of horalink-sync.
#include <iostream>
#include <string>
#include <vector>

#include "platform/services.h"
#include "settings/ini_file.h"
#include "sync/step_agreement.h"
#include "sync/time_service_protocol.h"
#include "settings/settings_path.h"
#include "sync_tool/sync_tool.h"

int main(int argc, char** argv) {
  using namespace horalink;
  std::vector<std::string> args(argv + 1, argv + argc);
  platform::TSystemServices system(sync::kTimeServiceName, sync::kTimeServicePipeName, sync::BuildTimeFloor());
  const platform::TServices services = system.Bundle();
  // The defaults come from Settings.ini beside this executable, as the Agent reads them.
  const settings::TIniFile ini(services.Files, settings::SettingsFilePath(services.Process));
  return sync_tool::RunSyncTool(args, sync_tool::ReadServerDefaults(ini), services.Network, services.Clock,
                                services.Privilege, services.ClockFloor, std::cout, std::cerr);
}
