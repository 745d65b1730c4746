// The machine's list of allowed servers, read from the registry.
#pragma once

#include <string>

#include "time_service/allowed_servers_source.h"

namespace horalink::time_service {

// Reads the REG_SZ value AllowedServers under HKEY_LOCAL_MACHINE\SOFTWARE\Horalink
// (a key only administrators may write) in the registry view of this program's bitness.
class TRegistryAllowedServers final : public IAllowedServersSource {
 public:
  std::string ReadAllowedServers() override;
};

}  // namespace horalink::time_service
