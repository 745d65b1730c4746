// Setting the clock in this process: samples over TIdSNTP, then the privilege steps and the twice-set.
#pragma once

#include <cstdint>
#include <functional>

#include "platform/network.h"
#include "platform/system_clock.h"
#include "sync/clock_setter.h"

namespace horalink::sync {

// What the time service allows an exchange made on a user's behalf; a
// program setting its own clock uses the defaults (no limit).
struct TDirectLimits {
  // False: an address any user of this PC could answer on (loopback, own,
  // link-local, unspecified, multicast, broadcast) is refused.
  bool AllowLocalServers = true;
  // The largest correction in seconds; 0 means no bound.
  uint32_t MaxCorrectionSeconds = 0;
};

class TDirectClockSetter final : public IClockSetter {
 public:
  // pause_ms waits between samples (a test's virtual time in tests).
  TDirectClockSetter(platform::INetwork& network, platform::ISystemClock& clock, platform::IClockPrivilege& privilege,
                     std::function<void(int)> pause_ms, TDirectLimits limits = {});

  TSyncResult SetFromServer(const TServerJob& job) override;
};

}  // namespace horalink::sync
