// One SNTP exchange and clock set on behalf of a request, as the service's handler sees it.
#pragma once

#include "platform/time_service_protocol.h"
#include "time_service/machine_settings.h"

namespace horalink::time_service {

// A reply that refuses for this reason.
inline platform::TSyncReply RefusedReply(platform::TRefusal reason) {
  platform::TSyncReply reply;
  reply.Reason = reason;
  return reply;
}

class ISyncExchanger {
 public:
  virtual ~ISyncExchanger() = default;
  // Runs one exchange with the request's server within the machine's
  // limits and sets the clock from a usable reply; the reply to send back.
  // May be called from several threads at once. May throw what the
  // transport throws.
  virtual platform::TSyncReply Exchange(const platform::TSyncRequest& request, const TExchangeLimits& limits) = 0;
};

}  // namespace horalink::time_service
