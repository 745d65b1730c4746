// The one "synchronise" of every program: the list's servers in order, kisses remembered.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "platform/time_server_rules.h"
#include "sync/server_sync.h"
#include "sync/kiss_memory.h"
#include "sync/sync_result.h"

namespace horalink::sync {

// What to synchronise with.
struct TSyncJob {
  std::string Servers;  // the server list's text (see server_list.h)
  int Port = platform::kStandardNtpPort;
  int TimeoutMs = 1000;
  int MaxSamples = 1;  // see SamplesForPeriod
  bool SetClock = true;
};

class TSynchroniser {
 public:
  // now_ms reads a steady millisecond count, for the kisses' holds.
  TSynchroniser(IServerSync& server_sync, TKissMemory& kisses, std::function<uint64_t()> now_ms);

  // Tries the listed servers in order, skipping those held back after a
  // kiss-o'-death, until one gives a usable reply (or one the clock could
  // not be set from, which no other server would change);
  // that server's result, else the first correction refused (a large one
  // needs two entries to agree, TStepAgreement: each entry's measurement is
  // kept for a later one to confirm), one refused though confirmed (over
  // the bound or the day's budget) before one no entry confirmed, else the
  // last one tried's (NoServer when none was).
  TSyncResult Synchronise(const TSyncJob& job);

 private:
  IServerSync& server_sync_;
  TKissMemory& kisses_;
  std::function<uint64_t()> now_ms_;
};

}  // namespace horalink::sync
