// Choosing how a program's synchronisation sets the clock, and running it.
#include "sync/program_sync.h"

#include <chrono>
#include <thread>

namespace horalink::sync {
namespace {

void Sleep(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// A program's own limits: none but the rules for large steps, with its build time as the floor.
TDirectLimits ProgramLimits(platform::TUtcTicks clock_floor) {
  TDirectLimits limits;
  limits.Steps.ClockFloor = clock_floor;
  return limits;
}

}  // namespace

TProgramSync::TProgramSync(const platform::TServices& services, bool always_use_service,
                           std::function<void(int)> pause_ms)
    : services_(services),
      always_use_service_(always_use_service),
      direct_(services_.Network, services_.Clock, services_.Privilege, pause_ms ? std::move(pause_ms) : Sleep,
              ProgramLimits(services_.ClockFloor)),
      service_(services_.TimeService) {}

bool TProgramSync::UsesTimeService() {
  // Ordered cheapest first; the service manager is asked last.
  return services_.Privilege.IsNtFamily() &&
         (always_use_service_ || !services_.Privilege.CanEnableSystemTimePrivilege()) && service_.IsAvailable();
}

TSyncResult TProgramSync::Synchronise(const TSyncJob& job) {
  IServerSync& server_sync = UsesTimeService() ? static_cast<IServerSync&>(service_) : direct_;
  TSynchroniser synchroniser(server_sync, kisses_, [this] { return services_.Network.MonotonicMilliseconds(); });
  return synchroniser.Synchronise(job);
}

}  // namespace horalink::sync
