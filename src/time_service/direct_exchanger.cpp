// The service's synchronisation: a direct clock setter with the machine's limits and the service's caps.
#include "time_service/direct_exchanger.h"

#include <algorithm>
#include <string>
#include <vector>

#include "sync/direct_clock_setter.h"
#include "sync/sample_plan.h"
#include "sync/time_service_policy.h"
#include "sync/time_service_protocol.h"
#include "time_service/pinned_network.h"

namespace horalink::time_service {
int ServiceReplyWaitMs(int asked_ms) {
  if (asked_ms <= 0) return sync::kDefaultExchangeWaitMs;
  return std::min(asked_ms, sync::kServiceMaxReplyWaitMs);
}

TLookup TDirectExchanger::Resolve(const std::string& server) {
  TLookup lookup = lookup_.Resolve(server);
  if (lookup.Addresses.size() > static_cast<size_t>(sync::kServiceMaxAddresses)) {
    lookup.Addresses.resize(sync::kServiceMaxAddresses);
  }
  return lookup;
}

sync::TSyncResult TDirectExchanger::Exchange(const sync::TServerJob& job,
                                             const std::vector<platform::TIpAddress>& addresses,
                                             const TExchangeLimits& limits) {
  sync::TDirectLimits direct_limits;
  if (!limits.AllowLocalServers) {
    // Any user of this PC can answer on a local address and port, so a
    // time from there is nobody's to trust unless an administrator said so.
    // The PC's own addresses are read once per request.
    direct_limits.RefuseAddress = [own = network_.LocalAddresses()](const platform::TIpAddress& address) {
      return sync::IsRefusedServerAddress(address, own);
    };
  }
  direct_limits.MaxCorrectionSeconds = limits.MaxCorrectionSeconds;
  direct_limits.SetLock = &set_mutex_;
  TStepBudgetUnderBound budget(budget_, limits.MaxCorrectionSeconds);
  direct_limits.StepBudget = &budget;
  // The setter resolves the job's name once: it gets the addresses the
  // request was checked and rate-limited by, and nothing is looked up again.
  TPinnedNetwork pinned(network_, job.Server, addresses);
  sync::TDirectClockSetter setter(pinned, clock_, privilege_, pause_ms_, direct_limits);
  sync::TServerJob capped = job;
  capped.TimeoutMs = ServiceReplyWaitMs(job.TimeoutMs);
  capped.MaxSamples = std::clamp(job.MaxSamples, 1, sync::kMaxSamples);
  capped.SetClock = true;
  return setter.SetFromServer(capped);
}

}  // namespace horalink::time_service
