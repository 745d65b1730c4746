// HoralinkService.exe's one command besides running as the service: the
// package's install, as an administrator, puts the servers it was given first
// on the machine's list of allowed servers ("--allow-servers PORT NAME...").
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/registry.h"
#include "platform/time_server_rules.h"

namespace horalink::time_service {

inline constexpr char kAllowServersOption[] = "--allow-servers";

struct TAllowServersCommand {
  int Port = platform::kStandardNtpPort;
  // The names as one server list (see sync/server_list.h).
  std::string Servers;
};

// The command from the program's arguments (its own name not among them):
// "--allow-servers", a port of 1 to 65535 in digits, then the names: any
// number of arguments, joined by blanks into one server list (the installer
// writes the list unquoted, so the system splits it where it has blanks).
// Nothing for any other arguments.
std::optional<TAllowServersCommand> ParseAllowServersCommand(const std::vector<std::string>& arguments);

// The command's names that the service would refuse whatever they resolve
// to, by the same rule as the Configurator's (time_service_link::IsRefusedServerText: "*",
// "localhost", local address literals), in their order.
std::vector<std::string> RefusedServerNames(const TAllowServersCommand& command);

// How the command ended.
enum class TAllowServersResult {
  Done,
  // A name is refused (RefusedServerNames): nothing is written, and the
  // install fails, so an administrator sees the name in the install's log.
  RefusedName,
  // The policy key is missing (the package makes it, with the list's value)
  // or cannot be written; this too fails the install.
  CannotWrite,
};

// Puts an entry for each of the command's names first on the list in
// HKEY_LOCAL_MACHINE's policy key (time_service_link::WithServersFirst), unless a name is
// refused; then nothing is written.
TAllowServersResult RunAllowServersCommand(const TAllowServersCommand& command, platform::IRegistry& registry);

}  // namespace horalink::time_service
