// The service's real synchronisation: TDirectClockSetter under the machine's limits, with the service's caps.
#pragma once

#include <functional>

#include "platform/network.h"
#include "platform/system_clock.h"
#include "time_service/sync_exchanger.h"

namespace horalink::time_service {

class TDirectExchanger final : public ISyncExchanger {
 public:
  // pause_ms waits between samples.
  TDirectExchanger(platform::INetwork& network, platform::ISystemClock& clock, platform::IClockPrivilege& privilege,
                   std::function<void(int)> pause_ms)
      : network_(network), clock_(clock), privilege_(privilege), pause_ms_(std::move(pause_ms)) {}

  // The job as the service runs it: the wait for each reply capped at
  // sync::kServiceMaxReplyWaitMs (a default one for 0 or less), at most
  // sync::kServiceMaxAddresses of the name's addresses tried, the clock
  // always set; local addresses refused and the correction bounded as
  // limits say.
  sync::TSyncResult Exchange(const sync::TServerJob& job, const TExchangeLimits& limits) override;

 private:
  platform::INetwork& network_;
  platform::ISystemClock& clock_;
  platform::IClockPrivilege& privilege_;
  std::function<void(int)> pause_ms_;
};

// The wait for each reply the service allows for a timeout the caller asked.
int ServiceReplyWaitMs(int asked_ms);

}  // namespace horalink::time_service
