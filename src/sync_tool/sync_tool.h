// horalink-sync: query time servers from the command line, and optionally set the clock.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

#include "platform/network.h"
#include "platform/system_clock.h"
#include "settings/ini_file.h"
#include "settings/settings_keys.h"
#include "sync/sync_outcome.h"

namespace horalink::sync_tool {

// Where to ask when the command line does not say.
struct TServerDefaults {
  std::string Server = std::string(settings::agent::LastServer.Default);
  int Port = settings::agent::LastPort.Default;
  int TimeoutMs = settings::agent::LastTimeOut.Default;
};

// The server, port and timeout of a settings file, read as the Agent reads them.
TServerDefaults ReadServerDefaults(const settings::TIniFile& ini);

// The exit codes (sync::TToolExit; each outcome's is in its row, sync_outcome.h).
constexpr int kExitUsable = static_cast<int>(sync::TToolExit::Usable);
constexpr int kExitNoUsable = static_cast<int>(sync::TToolExit::NoUsable);
constexpr int kExitBadUsage = static_cast<int>(sync::TToolExit::BadUsage);

// Runs the tool on the arguments after the program name; returns the exit
// code. clock_floor is the earliest time a correct clock can read (the build
// time, sync::BuildTimeFloor).
int RunSyncTool(const std::vector<std::string>& args, const TServerDefaults& defaults, platform::INetwork& network,
                platform::ISystemClock& clock, platform::IClockPrivilege& privilege, platform::TUtcTicks clock_floor,
                std::ostream& out, std::ostream& err);

}  // namespace horalink::sync_tool
