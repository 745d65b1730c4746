// The machine's settings for the time service, as an administrator keeps them, and where they are read from.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "sync/step_agreement.h"
#include "time_service_link/time_service_protocol.h"

namespace horalink::time_service {

// What an exchange may do once its server is allowed.
struct TExchangeLimits {
  // True only when AllowLocalServers is the DWORD 1: then a server on an
  // address of this PC, loopback, link-local and the like may be used.
  bool AllowLocalServers = false;
  // The largest correction of the clock in seconds; 0 means no bound.
  uint32_t MaxCorrectionSeconds = time_service_link::kDefaultMaxCorrectionSeconds;
  // The largest correction one server may make alone; 0 means any.
  uint32_t MaxUnconfirmedCorrectionSeconds = sync::kDefaultMaxUnconfirmedCorrectionSeconds;
  // The machine's allowed-servers list: its entries may confirm a large
  // correction that the requested server measured.
  std::string ConfirmingServers;
};

struct TMachineSettings {
  // The allowed-servers list as stored (see time_service_policy.h); empty
  // when it is missing or cannot be read, which allows nothing.
  std::string AllowedServers;
  TExchangeLimits Limits;
};

// The values as stored under one key; each is missing when it is absent or
// of another type than its own (REG_SZ for the list, REG_DWORD for the numbers).
struct TStoredMachineValues {
  std::optional<std::string> AllowedServers;
  std::optional<uint32_t> AllowLocalServers;
  std::optional<uint32_t> MaxCorrectionSeconds;
  std::optional<uint32_t> MaxUnconfirmedCorrectionSeconds;
};

// The settings from group policy's key and the service's own key, value by
// value: a value present under group policy's key wins, one missing there
// is taken from the own key, one missing in both reads as its default.
TMachineSettings CombineMachineSettings(const TStoredMachineValues& group_policy, const TStoredMachineValues& own);

class IMachineSettingsSource {
 public:
  virtual ~IMachineSettingsSource() = default;
  // The settings as they are now; a value that is missing or of the wrong
  // type reads as its default (above).
  virtual TMachineSettings Read() = 0;
};

}  // namespace horalink::time_service
