// Entry point of horalink-sync.
#include <iostream>
#include <string>
#include <vector>

#include "platform/system_services.h"
#include "sync_tool/sync_tool.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  auto network = horalink::platform::CreateNetwork();
  auto clock = horalink::platform::CreateSystemClock();
  return horalink::sync_tool::RunSyncTool(args, horalink::sync_tool::TServerDefaults {}, *network, *clock, std::cout,
                                          std::cerr);
}
