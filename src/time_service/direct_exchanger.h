// The service's real exchange: the server's name resolved once and checked,
// TIdSNTP to that address, and a bounded step of the system clock.
#pragma once

#include <mutex>

#include "platform/network.h"
#include "platform/system_clock.h"
#include "time_service/sync_exchanger.h"

namespace horalink::time_service {

class TSntpExchanger final : public ISyncExchanger {
 public:
  TSntpExchanger(platform::INetwork& network, platform::ISystemClock& clock) : network_(network), clock_(clock) {}

  // Resolves the request's host once; refuses an address any user of this
  // PC could answer on (unless limits allow local servers); queries that
  // very address, waiting the request's timeout capped at
  // platform::kServiceMaxReplyWaitMs; refuses a correction beyond
  // limits.MaxCorrectionSeconds; else sets the clock. OK with offset and
  // delay in seconds, or why not.
  platform::TSyncReply Exchange(const platform::TSyncRequest& request, const TExchangeLimits& limits) override;

 private:
  platform::INetwork& network_;
  platform::ISystemClock& clock_;
  // Exchanges for different servers run at once; the clock is set by one at a time.
  std::mutex set_mutex_;
};

}  // namespace horalink::time_service
