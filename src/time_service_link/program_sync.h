// A program's synchronisation: directly when this process may set the clock, else through the time service.
#pragma once

#include <functional>

#include "platform/services.h"
#include "sync/direct_server_sync.h"
#include "sync/kiss_memory.h"
#include "sync/process_step_budget.h"
#include "time_service_link/service_server_sync.h"
#include "sync/synchroniser.h"

namespace horalink::time_service_link {

// The limits of a program that sets the clock itself (the portable programs
// run elevated, horalink-sync --set): the time service's default bound on
// one correction (kDefaultMaxCorrectionSeconds), which a clock before
// clock_floor (a dead battery) may pass, and budget (borrowed), the
// process's OwnStepBudget.
sync::TDirectLimits OwnClockLimits(platform::TUtcTicks clock_floor, sync::IStepBudget& budget);

// The bound on the steps a program setting the clock itself makes over a
// day: the time service's default, on network's steady clock. One for the
// process's life, in its memory.
sync::TProcessStepBudget OwnStepBudget(platform::INetwork& network);

class TProgramSync {
 public:
  // always_use_service: when the time service is installed it makes every
  // synchronisation, even one this process could make itself, so that the
  // machine's list of allowed servers applies (the Agent, whose server
  // comes from a file every user may write). pause_ms waits between
  // samples; by default it sleeps.
  TProgramSync(const platform::TServices& services, bool always_use_service,
               std::function<void(int)> pause_ms = nullptr);

  // One synchronisation with the job's servers. Kisses-o'-death, and the
  // steps made here (not the service's), are remembered for this object's
  // life. Not to be called from two threads at once.
  sync::TSyncResult Synchronise(const sync::TSyncJob& job);

  // True when the time service would make the next synchronisation: on the
  // NT family, when this process cannot enable the right to set the clock
  // (or always_use_service), and the service is installed.
  bool UsesTimeService();

 private:
  platform::TServices services_;
  bool always_use_service_;
  // The steps this process made itself over the last day (OwnClockLimits).
  sync::TProcessStepBudget budget_;
  sync::TDirectServerSync direct_;
  TServiceServerSync service_;
  sync::TKissMemory kisses_;
};

}  // namespace horalink::time_service_link
