// The service's real exchange: TIdSNTP over the network and the system clock.
#pragma once

#include "platform/network.h"
#include "platform/system_clock.h"
#include "time_service/sync_exchanger.h"

namespace horalink::time_service {

// The longest the service waits for a server's reply, whatever the caller
// asks: one caller cannot hold the service (and the callers behind it) for
// longer than this.
inline constexpr int kMaxReplyWaitMs = 10000;

class TSntpExchanger final : public ISyncExchanger {
 public:
  TSntpExchanger(platform::INetwork& network, platform::ISystemClock& clock) : network_(network), clock_(clock) {}

  // One TIdSNTP::SyncClock with the request's host, port and timeout (capped
  // at kMaxReplyWaitMs); OK with offset and delay in seconds, or why not.
  platform::TSyncReply Exchange(const platform::TSyncRequest& request) override;

 private:
  platform::INetwork& network_;
  platform::ISystemClock& clock_;
};

}  // namespace horalink::time_service
