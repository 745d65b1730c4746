// The machine's settings for the time service, as an administrator keeps them, and where they are read from.
#pragma once

#include <cstdint>
#include <string>

#include "sync/time_service_protocol.h"

namespace horalink::time_service {

// What an exchange may do once its server is allowed.
struct TExchangeLimits {
  // True only when AllowLocalServers is the DWORD 1: then a server on an
  // address of this PC, loopback, link-local and the like may be used.
  bool AllowLocalServers = false;
  // The largest correction of the clock in seconds; 0 means no bound.
  uint32_t MaxCorrectionSeconds = sync::kDefaultMaxCorrectionSeconds;
};

struct TMachineSettings {
  // The allowed-servers list as stored (see time_service_policy.h); empty
  // when it is missing or cannot be read, which allows nothing.
  std::string AllowedServers;
  TExchangeLimits Limits;
};

class IMachineSettingsSource {
 public:
  virtual ~IMachineSettingsSource() = default;
  // The settings as they are now; a value that is missing or of the wrong
  // type reads as its default (above).
  virtual TMachineSettings Read() = 0;
};

}  // namespace horalink::time_service
