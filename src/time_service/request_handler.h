// The time service's answer to one request on its pipe: the request read,
// the server checked against the machine's list, the rate limit kept, and
// one exchange made.
#pragma once

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "platform/time_service_protocol.h"
#include "time_service/allowed_servers_source.h"
#include "time_service/monotonic_clock.h"
#include "time_service/sync_exchanger.h"

namespace horalink::time_service {

// No exchange starts sooner than this after the last one started.
inline constexpr uint64_t kMinExchangeIntervalMs = 15000;

class TRequestHandler {
 public:
  TRequestHandler(IAllowedServersSource& policy, ISyncExchanger& exchanger, IMonotonicClock& clock)
      : policy_(policy), exchanger_(exchanger), clock_(clock) {}

  // The reply text to a request text as received. A request for a server
  // the machine's list does not allow is refused before anything else; a
  // good request within kMinExchangeIntervalMs of the last exchange's start
  // gets that exchange's reply and starts none.
  std::string Handle(std::string_view request_text);

 private:
  platform::TSyncReply Answer(std::string_view request_text);
  platform::TSyncReply ExchangeOrLast(const platform::TSyncRequest& request);

  IAllowedServersSource& policy_;
  ISyncExchanger& exchanger_;
  IMonotonicClock& clock_;
  // Held through a whole answer: at most one exchange at a time.
  std::mutex mutex_;
  std::optional<uint64_t> last_start_ms_;
  platform::TSyncReply last_reply_;
};

}  // namespace horalink::time_service
