// One SNTP exchange and clock set on behalf of a request, as the service's handler sees it.
#pragma once

#include "platform/time_service_protocol.h"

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
  // Runs one exchange with the request's server and sets the clock from a
  // usable reply; the reply to send back. May throw what the transport throws.
  virtual platform::TSyncReply Exchange(const platform::TSyncRequest& request) = 0;
};

}  // namespace horalink::time_service
