// Setting the clock in this process: samples over TIdSNTP, then the privilege steps and the twice-set.
#pragma once

#include <cstdint>
#include <functional>
#include <mutex>

#include "platform/network.h"
#include "platform/system_clock.h"
#include "sync/clock_setter.h"

namespace horalink::sync {

// What the time service allows an exchange made on a user's behalf; a
// program setting its own clock uses the defaults (no limit).
struct TDirectLimits {
  // True for an address not to be used (the service: one any user of this
  // PC could answer on); empty: every address may be used.
  std::function<bool(const platform::TIpAddress&)> RefuseAddress;
  // The largest correction in seconds; 0 means no bound.
  uint32_t MaxCorrectionSeconds = 0;
};

class TDirectClockSetter final : public IClockSetter {
 public:
  // pause_ms waits between samples (a test's virtual time in tests).
  TDirectClockSetter(platform::INetwork& network, platform::ISystemClock& clock, platform::IClockPrivilege& privilege,
                     std::function<void(int)> pause_ms, TDirectLimits limits = {});

  // Resolves the name once and queries the very addresses checked; takes
  // the samples with the first address that answers; sets the clock to the
  // time now plus the best sample's offset. Safe to call from several
  // threads at once: the clock is set by one at a time.
  TSyncResult SetFromServer(const TServerJob& job) override;

 private:
  platform::INetwork& network_;
  platform::ISystemClock& clock_;
  platform::IClockPrivilege& privilege_;
  std::function<void(int)> pause_ms_;
  TDirectLimits limits_;
  std::mutex set_mutex_;
};

}  // namespace horalink::sync
