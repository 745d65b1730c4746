// HoralinkService.exe's one command besides running as the service: the
// package's install, as an administrator, puts the servers it was given first
// on the machine's list of allowed servers ("--allow-servers PORT NAME...").
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/registry.h"

namespace horalink::time_service {

inline constexpr char kAllowServersOption[] = "--allow-servers";

struct TAllowServersCommand {
  int Port = 123;
  // The names as one server list (see sync/server_list.h).
  std::string Servers;
};

// The command from the program's arguments (its own name not among them):
// "--allow-servers", a port of 1 to 65535 in digits, then the names: any
// number of arguments, joined by blanks into one server list (the installer
// writes the list unquoted, so the system splits it where it has blanks).
// Nothing for any other arguments.
std::optional<TAllowServersCommand> ParseAllowServersCommand(const std::vector<std::string>& arguments);

// Puts an entry for each of the command's names first on the list in
// HKEY_LOCAL_MACHINE's policy key (sync::WithServersFirst). The key must
// exist already (the package makes it, with the list's value); false when it
// is missing or cannot be written, which fails the install.
bool RunAllowServersCommand(const TAllowServersCommand& command, platform::IRegistry& registry);

}  // namespace horalink::time_service
