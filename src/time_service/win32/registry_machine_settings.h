// The machine's settings for the time service, read from the registry.
#pragma once

#include <string>
#include <utility>

#include "sync/time_service_protocol.h"
#include "time_service/machine_settings.h"

namespace horalink::time_service {

// Reads, under HKEY_LOCAL_MACHINE\SOFTWARE\Horalink (a key only
// administrators may write) in the registry view of this program's
// bitness: AllowedServers (REG_SZ only), AllowLocalServers and
// MaxCorrectionSeconds (REG_DWORD only). A test names a key of its own.
class TRegistryMachineSettings final : public IMachineSettingsSource {
 public:
  explicit TRegistryMachineSettings(std::string key = sync::kTimeServicePolicyKey) : key_(std::move(key)) {}
  TMachineSettings Read() override;

 private:
  std::string key_;
};

}  // namespace horalink::time_service
