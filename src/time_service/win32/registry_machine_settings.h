// The machine's settings for the time service, read from the registry.
#pragma once

#include <string>
#include <utility>

#include "time_service_link/time_service_protocol.h"
#include "time_service/machine_settings.h"

namespace horalink::time_service {

// Reads, under HKEY_LOCAL_MACHINE (keys only administrators may write) in
// the registry view of this program's bitness, AllowedServers (REG_SZ
// only), AllowLocalServers and MaxCorrectionSeconds (REG_DWORD only), each
// from group policy's key SOFTWARE\Policies\Horalink when it is there and
// else from SOFTWARE\Horalink (CombineMachineSettings). A test names keys
// of its own.
class TRegistryMachineSettings final : public IMachineSettingsSource {
 public:
  explicit TRegistryMachineSettings(std::string key = time_service_link::kTimeServicePolicyKey,
                                    std::string group_policy_key = time_service_link::kTimeServiceGroupPolicyKey)
      : key_(std::move(key)), group_policy_key_(std::move(group_policy_key)) {}
  TMachineSettings Read() override;

 private:
  std::string key_;
  std::string group_policy_key_;
};

}  // namespace horalink::time_service
