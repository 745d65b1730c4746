// TTypedServers: the servers an administrator typed in the Configurator.
#include "configurator/typed_servers.h"

#include <algorithm>

#include "platform/time_server_rules.h"
#include "settings/integer_text.h"
#include "sync/server_list.h"
#include "time_service_link/time_service_policy.h"

namespace horalink::configurator {

void TTypedServers::AddShown(std::string_view servers, std::string_view port) {
  for (std::string& name : sync::ParseServerList(servers)) shown_names_.push_back(std::move(name));
  // Calls accumulate, so names and ports from several sources all count as shown; the port is kept
  // as text, even when it is no number.
  shown_ports_.emplace_back(port);
}

std::vector<std::string> TTypedServers::TypedNames(std::string_view servers) const {
  std::vector<std::string> typed;
  for (const std::string& name : sync::ParseServerList(servers)) {
    // Both sides come from the same parser, so the names can be compared as exact text.
    const bool shown = std::find(shown_names_.begin(), shown_names_.end(), name) != shown_names_.end();
    if (!shown && !time_service_link::IsRefusedServerText(name)) typed.push_back(name);
  }
  return typed;
}

int TTypedServers::PortFor(std::string_view port) const {
  const bool shown = std::find(shown_ports_.begin(), shown_ports_.end(), port) != shown_ports_.end();
  // Ports match as text: with "1123" shown, "1123" gives the standard port and "1124" gives 1124.
  return shown ? platform::kStandardNtpPort : settings::TextToIntegerOr(port, 0);
}

}  // namespace horalink::configurator
