// The service's real synchronisation: TDirectServerSync under the machine's limits, with the service's caps.
#pragma once

#include <functional>
#include <mutex>

#include "platform/network.h"
#include "platform/system_clock.h"
#include "time_service_link/time_service_deadline.h"
#include "time_service/bounded_lookup.h"
#include "time_service/step_budget.h"
#include "time_service/sync_exchanger.h"

namespace horalink::time_service {

// The most servers of the machine's list asked to confirm one large correction.
inline constexpr int kMaxConfirmingServers = 2;
// No server is asked to confirm with less time left than this.
inline constexpr uint64_t kMinConfirmingWaitMs = 100;

class TDirectExchanger final : public ISyncExchanger {
 public:
  // pause_ms waits between samples; lookup resolves names (over the same
  // network, bounded in time); budget is the service's bound on its steps
  // over a day, shared by every exchange; clock_floor is the earliest time a
  // correct clock can read (the build time, sync::BuildTimeFloor).
  TDirectExchanger(platform::INetwork& network, platform::ISystemClock& clock, platform::IClockPrivilege& privilege,
                   std::function<void(int)> pause_ms, TBoundedLookup& lookup, TStepBudget& budget,
                   platform::TUtcTicks clock_floor)
      : network_(network),
        clock_(clock),
        privilege_(privilege),
        pause_ms_(std::move(pause_ms)),
        lookup_(lookup),
        budget_(budget),
        clock_floor_(clock_floor) {}

  // The name's addresses through the bounded lookup, counted as the
  // caller's, the first time_service_link::kServiceMaxAddresses of them.
  TLookup Resolve(const std::string& server, const std::string& caller = {}) override;

  // The job as the service runs it: the wait for each reply capped at
  // the range ServiceReplyWaitMs allows (a default one for 0 or less), the
  // addresses used as given, the clock always set; local addresses refused
  // (all of them when this PC's own cannot be read: AddressRefused,
  // ErrorText kOwnAddressesUnreadableDetail), the correction bounded and the
  // step kept within the day's budget as limits say. A correction larger
  // than one server may make alone is made when one of the first
  // kMaxConfirmingServers other entries of the machine's list agrees (an
  // entry other than the request's, sync::SameEntry, whose reply comes from
  // another address: the name's own other addresses never confirm), each
  // looked up (bounded) and asked once within the exchange's time
  // (time_service_link::TimeServiceExchangeMs); the result is then the
  // confirming server's. The clock reading before clock_floor lets one
  // server set it, within the bound.
  sync::TSyncResult Exchange(const sync::TServerJob& job, const std::vector<platform::TIpAddress>& addresses,
                             const TExchangeLimits& limits) override;

 private:
  platform::INetwork& network_;
  platform::ISystemClock& clock_;
  platform::IClockPrivilege& privilege_;
  std::function<void(int)> pause_ms_;
  TBoundedLookup& lookup_;
  TStepBudget& budget_;
  platform::TUtcTicks clock_floor_;
  // Exchanges for different servers run at once; the clock is set by one at a time.
  std::mutex set_mutex_;
};

// The wait for each reply the service allows for a timeout the caller asked.
using time_service_link::ServiceReplyWaitMs;

}  // namespace horalink::time_service
