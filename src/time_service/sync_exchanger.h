// One synchronisation on behalf of a request, as the service's handler sees it.
#pragma once

#include "sync/clock_setter.h"
#include "sync/sync_result.h"
#include "time_service/machine_settings.h"

namespace horalink::time_service {

class ISyncExchanger {
 public:
  virtual ~ISyncExchanger() = default;
  // Synchronises with the job's server within the machine's limits and
  // sets the clock from the best usable sample; the result to answer from.
  // May be called from several threads at once. May throw what the
  // transport throws.
  virtual sync::TSyncResult Exchange(const sync::TServerJob& job, const TExchangeLimits& limits) = 0;
};

}  // namespace horalink::time_service
