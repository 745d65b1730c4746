// The install's "--allow-servers" command: its arguments read, the servers put first on the machine's list.
#include "time_service/allow_servers_command.h"

#include "platform/exception.h"
#include "sync/time_service_policy.h"
#include "sync/time_service_protocol.h"

namespace horalink::time_service {
namespace {

// 1..65535 written as 1 to 5 digits; nothing otherwise.
std::optional<int> ParsePort(const std::string& text) {
  if (text.empty() || text.size() > 5) return std::nullopt;
  int value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  if (value < 1 || value > 65535) return std::nullopt;
  return value;
}

}  // namespace

std::optional<TAllowServersCommand> ParseAllowServersCommand(const std::vector<std::string>& arguments) {
  if (arguments.size() < 2 || arguments[0] != kAllowServersOption) return std::nullopt;
  const std::optional<int> port = ParsePort(arguments[1]);
  if (!port) return std::nullopt;
  TAllowServersCommand command;
  command.Port = *port;
  for (size_t i = 2; i < arguments.size(); ++i) {
    if (!command.Servers.empty()) command.Servers += ' ';
    command.Servers += arguments[i];
  }
  return command;
}

bool RunAllowServersCommand(const TAllowServersCommand& command, platform::IRegistry& registry) {
  if (!registry.OpenExistingKey(platform::TRegistryRoot::LocalMachine, sync::kTimeServicePolicyKey)) return false;
  const std::string list = registry.ReadString(sync::kAllowedServersValue).value_or("");
  const std::string allowed = sync::WithServersFirst(list, command.Servers, command.Port);
  bool written = true;
  if (allowed != list) {
    try {
      registry.WriteString(sync::kAllowedServersValue, allowed);
    } catch (const platform::ERegistryException&) {
      written = false;
    }
  }
  registry.CloseKey();
  return written;
}

}  // namespace horalink::time_service
