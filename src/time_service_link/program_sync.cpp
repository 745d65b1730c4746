// Choosing how a program's synchronisation sets the clock, and running it.
#include "time_service_link/program_sync.h"

#include <chrono>
#include <thread>

#include "time_service_link/time_service_protocol.h"

namespace horalink::time_service_link {
namespace {

// Picks, for each synchronisation, between setting the clock from this process and asking the time
// service, then runs the job through the one picked. Both are used as sync::IServerSync, so the
// same synchroniser code drives either. The limits and step budget apply to the direct way alone.
void Sleep(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

}  // namespace

sync::TDirectLimits OwnClockLimits(platform::TUtcTicks clock_floor, sync::IStepBudget& budget) {
  sync::TDirectLimits limits;
  limits.MaxCorrectionSeconds = kDefaultMaxCorrectionSeconds;
  limits.FloorLiftsBound = true;
  limits.Steps.ClockFloor = clock_floor;
  limits.StepBudget = &budget;
  return limits;
}

sync::TProcessStepBudget OwnStepBudget(platform::INetwork& network) {
  // The lambda holds network by reference, so network must outlive the returned budget.
  return sync::TProcessStepBudget(kDefaultMaxCorrectionSeconds, [&network] { return network.MonotonicMilliseconds(); });
}

// direct_ receives a pointer to budget_ inside its limits, so budget_ has to stay declared before
// direct_, and members are built in that order.
TProgramSync::TProgramSync(const platform::TServices& services, bool always_use_service,
                           std::function<void(int)> pause_ms)
    : services_(services),
      always_use_service_(always_use_service),
      budget_(OwnStepBudget(services_.Network)),
      direct_(services_.Network, services_.Clock, services_.Privilege, pause_ms ? std::move(pause_ms) : Sleep,
              OwnClockLimits(services_.ClockFloor, budget_)),
      service_(services_.TimeService) {}

bool TProgramSync::UsesTimeService() {
  // Ordered cheapest first; the service manager is asked last.
  return services_.Privilege.IsNtFamily() &&
         (always_use_service_ || !services_.Privilege.CanEnableSystemTimePrivilege()) && service_.IsAvailable();
}

sync::TSyncResult TProgramSync::Synchronise(const sync::TSyncJob& job) {
  sync::IServerSync& server_sync = UsesTimeService() ? static_cast<sync::IServerSync&>(service_) : direct_;
  // The synchroniser lasts for one job; kisses_ outlives it, so what one job learns reaches the
  // next, whichever way that one goes.
  sync::TSynchroniser synchroniser(server_sync, kisses_, [this] { return services_.Network.MonotonicMilliseconds(); });
  return synchroniser.Synchronise(job);
}

}  // namespace horalink::time_service_link
