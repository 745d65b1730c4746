// One synchronisation on behalf of a request, as the service's handler sees
// it: the server's name resolved first (bounded), then the exchange with the
// addresses as resolved.
#pragma once

#include <string>
#include <vector>

#include "platform/network.h"
#include "sync/server_sync.h"
#include "sync/sync_result.h"
#include "time_service/bounded_lookup.h"
#include "time_service/machine_settings.h"

namespace horalink::time_service {

class ISyncExchanger {
 public:
  virtual ~ISyncExchanger() = default;
  // The addresses the server's name (or address literal) stands for, at
  // most time_service_link::kServiceMaxAddresses in the system's order, found within the
  // service's cap on a lookup; none, with why, when there is none in time.
  // The lookup counts as the caller's (a user SID; empty, callers not
  // identified, counted as one), who may have only a few running at once.
  // May be called from several threads at once.
  virtual TLookup Resolve(const std::string& server, const std::string& caller = {}) = 0;
  // Synchronises with the job's server at these addresses (as Resolve gave
  // them; nothing is looked up again) within the machine's limits and sets
  // the clock from the best usable sample; the result to answer from. May be
  // called from several threads at once. May throw what the transport throws.
  virtual sync::TSyncResult Exchange(const sync::TServerJob& job, const std::vector<platform::TIpAddress>& addresses,
                                     const TExchangeLimits& limits) = 0;
};

}  // namespace horalink::time_service
