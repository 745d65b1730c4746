// The service's real synchronisation: TDirectClockSetter under the machine's limits, with the service's caps.
#pragma once

#include <functional>
#include <mutex>

#include "platform/network.h"
#include "platform/system_clock.h"
#include "time_service/bounded_lookup.h"
#include "time_service/step_budget.h"
#include "time_service/sync_exchanger.h"

namespace horalink::time_service {

class TDirectExchanger final : public ISyncExchanger {
 public:
  // pause_ms waits between samples; lookup resolves names (over the same
  // network, bounded in time); budget is the service's bound on its steps
  // over a day, shared by every exchange.
  TDirectExchanger(platform::INetwork& network, platform::ISystemClock& clock, platform::IClockPrivilege& privilege,
                   std::function<void(int)> pause_ms, TBoundedLookup& lookup, TStepBudget& budget)
      : network_(network),
        clock_(clock),
        privilege_(privilege),
        pause_ms_(std::move(pause_ms)),
        lookup_(lookup),
        budget_(budget) {}

  // The name's addresses through the bounded lookup, the first
  // sync::kServiceMaxAddresses of them.
  TLookup Resolve(const std::string& server) override;

  // The job as the service runs it: the wait for each reply capped at
  // sync::kServiceMaxReplyWaitMs (a default one for 0 or less), the
  // addresses used as given, the clock always set; local addresses refused,
  // the correction bounded and the step kept within the day's budget as
  // limits say.
  sync::TSyncResult Exchange(const sync::TServerJob& job, const std::vector<platform::TIpAddress>& addresses,
                             const TExchangeLimits& limits) override;

 private:
  platform::INetwork& network_;
  platform::ISystemClock& clock_;
  platform::IClockPrivilege& privilege_;
  std::function<void(int)> pause_ms_;
  TBoundedLookup& lookup_;
  TStepBudget& budget_;
  // Exchanges for different servers run at once; the clock is set by one at a time.
  std::mutex set_mutex_;
};

// The wait for each reply the service allows for a timeout the caller asked.
int ServiceReplyWaitMs(int asked_ms);

}  // namespace horalink::time_service
