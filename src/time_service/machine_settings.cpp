// The machine's settings from the two keys they may be stored under: group policy's first, value by value.
#include "time_service/machine_settings.h"

namespace horalink::time_service {

TMachineSettings CombineMachineSettings(const TStoredMachineValues& group_policy, const TStoredMachineValues& own) {
  TMachineSettings settings;
  settings.AllowedServers = group_policy.AllowedServers.has_value() ? *group_policy.AllowedServers
                                                                     : own.AllowedServers.value_or("");
  const std::optional<uint32_t> local =
      group_policy.AllowLocalServers.has_value() ? group_policy.AllowLocalServers : own.AllowLocalServers;
  // Exactly 1 allows local servers; anything else, or nothing, refuses them.
  settings.Limits.AllowLocalServers = local == uint32_t {1};
  const std::optional<uint32_t> bound =
      group_policy.MaxCorrectionSeconds.has_value() ? group_policy.MaxCorrectionSeconds : own.MaxCorrectionSeconds;
  settings.Limits.MaxCorrectionSeconds = bound.value_or(time_service_link::kDefaultMaxCorrectionSeconds);
  const std::optional<uint32_t> unconfirmed = group_policy.MaxUnconfirmedCorrectionSeconds.has_value()
                                                  ? group_policy.MaxUnconfirmedCorrectionSeconds
                                                  : own.MaxUnconfirmedCorrectionSeconds;
  settings.Limits.MaxUnconfirmedCorrectionSeconds = unconfirmed.value_or(sync::kDefaultMaxUnconfirmedCorrectionSeconds);
  settings.Limits.ConfirmingServers = settings.AllowedServers;
  return settings;
}

}  // namespace horalink::time_service
