// Entry point of horalink-sync.
#include <iostream>
#include <string>
#include <vector>

#include "platform/services.h"
#include "settings/data_location.h"
#include "settings/ini_file.h"
#include "sync/step_agreement.h"
#include "time_service_link/time_service_protocol.h"
#include "sync_tool/sync_tool.h"

int main(int argc, char** argv) {
  using namespace horalink;
  std::vector<std::string> args(argv + 1, argv + argc);
  platform::TSystemServices system(time_service_link::kTimeServiceName, time_service_link::kTimeServicePipeName,
                                   sync::BuildTimeFloor());
  const platform::TServices services = system.Bundle();
  // The defaults come from the Settings.ini the Agent reads: beside this
  // executable, or the machine's when this is the installed one.
  const settings::TIniFile ini(services.Files, settings::LocateData(services).SettingsPath);
  return sync_tool::RunSyncTool(args, sync_tool::ReadServerDefaults(ini), services.Network, services.Clock,
                                services.Privilege, services.ClockFloor, std::cout, std::cerr);
}
