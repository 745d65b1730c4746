// The service's synchronisation: a direct clock setter with the machine's limits and the service's caps.
#include "time_service/direct_exchanger.h"

#include <algorithm>
#include <string>
#include <vector>

#include "sync/direct_clock_setter.h"
#include "sync/sample_plan.h"
#include "sync/time_service_policy.h"
#include "sync/time_service_protocol.h"

namespace horalink::time_service {
namespace {

}  // namespace

int ServiceReplyWaitMs(int asked_ms) {
  if (asked_ms <= 0) return sync::kDefaultExchangeWaitMs;
  return std::min(asked_ms, sync::kServiceMaxReplyWaitMs);
}

sync::TSyncResult TDirectExchanger::Exchange(const sync::TServerJob& job, const TExchangeLimits& limits) {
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
  sync::TDirectClockSetter setter(network_, clock_, privilege_, pause_ms_, direct_limits);
  sync::TServerJob capped = job;
  capped.TimeoutMs = ServiceReplyWaitMs(job.TimeoutMs);
  capped.MaxSamples = std::clamp(job.MaxSamples, 1, sync::kMaxSamples);
  capped.SetClock = true;
  return setter.SetFromServer(capped);
}

}  // namespace horalink::time_service
