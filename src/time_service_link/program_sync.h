// A program's synchronisation: directly when this process may set the clock, else through the time service.
#pragma once

#include <functional>

#include "platform/services.h"
#include "sync/direct_server_sync.h"
#include "sync/kiss_memory.h"
#include "time_service_link/service_server_sync.h"
#include "sync/synchroniser.h"

namespace horalink::time_service_link {

class TProgramSync {
 public:
  // always_use_service: when the time service is installed it makes every
  // synchronisation, even one this process could make itself, so that the
  // machine's list of allowed servers applies (the Agent, whose server
  // comes from a file every user may write). pause_ms waits between
  // samples; by default it sleeps.
  TProgramSync(const platform::TServices& services, bool always_use_service,
               std::function<void(int)> pause_ms = nullptr);

  // One synchronisation with the job's servers. Kisses-o'-death are
  // remembered for this object's life. Not to be called from two threads at once.
  sync::TSyncResult Synchronise(const sync::TSyncJob& job);

  // True when the time service would make the next synchronisation: on the
  // NT family, when this process cannot enable the right to set the clock
  // (or always_use_service), and the service is installed.
  bool UsesTimeService();

 private:
  platform::TServices services_;
  bool always_use_service_;
  sync::TDirectServerSync direct_;
  TServiceServerSync service_;
  sync::TKissMemory kisses_;
};

}  // namespace horalink::time_service_link
