// The pinned addresses handed out for the request's name; no lookup.
#include "time_service/pinned_network.h"

#include "platform/exception.h"

namespace horalink::time_service {

std::vector<platform::TIpAddress> TPinnedNetwork::Resolve(const std::string& host) {
  if (host == name_ && !addresses_.empty()) return addresses_;
  if (const std::optional<platform::TIpAddress> literal = platform::ParseAddressLiteral(host)) return {*literal};
  throw EIdSocketError("Host not found: " + host);
}

}  // namespace horalink::time_service
