// The install's "--allow-servers" command: its arguments read, the servers put first on the machine's list.
#include "time_service/allow_servers_command.h"

#include "platform/exception.h"
#include "sync/server_list.h"
#include "time_service_link/time_service_policy.h"
#include "time_service_link/time_service_protocol.h"

namespace horalink::time_service {
// The option and a port are enough: with no names after them the command parses with empty
// Servers. For example, "--allow-servers", "123", "a.example b.example", "c.example" gives port
// 123 and the list "a.example b.example c.example".
std::optional<TAllowServersCommand> ParseAllowServersCommand(const std::vector<std::string>& arguments) {
  if (arguments.size() < 2 || arguments[0] != kAllowServersOption) return std::nullopt;
  const std::optional<int> port = time_service_link::ParsePort(arguments[1]);
  if (!port) return std::nullopt;
  TAllowServersCommand command;
  command.Port = *port;
  for (size_t i = 2; i < arguments.size(); ++i) {
    if (!command.Servers.empty()) command.Servers += ' ';
    command.Servers += arguments[i];
  }
  return command;
}

std::vector<std::string> RefusedServerNames(const TAllowServersCommand& command) {
  std::vector<std::string> refused;
  // The joined list is split again here, so an argument that held several names is checked name by
  // name.
  for (const std::string& name : sync::ParseServerList(command.Servers)) {
    if (time_service_link::IsRefusedServerText(name)) refused.push_back(name);
  }
  return refused;
}

TAllowServersResult RunAllowServersCommand(const TAllowServersCommand& command, platform::IRegistry& registry) {
  // Checked before the key is opened, so one refused name stops the whole command with nothing
  // written and no key left to close.
  if (!RefusedServerNames(command).empty()) return TAllowServersResult::RefusedName;
  if (!registry.OpenExistingKey(platform::TRegistryRoot::LocalMachine, time_service_link::kTimeServicePolicyKey)) {
    return TAllowServersResult::CannotWrite;
  }
  // A missing value counts as an empty list.
  const std::string list = registry.ReadString(time_service_link::kAllowedServersValue).value_or("");
  const std::string allowed = time_service_link::WithServersFirst(list, command.Servers, command.Port);
  bool written = true;
  // A list that already reads as wanted is not written again, and the result is still Done.
  if (allowed != list) {
    try {
      registry.WriteString(time_service_link::kAllowedServersValue, allowed);
    } catch (const platform::ERegistryException&) {
      // Kept as a flag instead of returning, so that the key is closed on this path too.
      written = false;
    }
  }
  registry.CloseKey();
  return written ? TAllowServersResult::Done : TAllowServersResult::CannotWrite;
}

}  // namespace horalink::time_service
