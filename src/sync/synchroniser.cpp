// The list's servers tried in order until one answers, with kisses remembered.
#include "sync/synchroniser.h"

#include <optional>

#include "sync/server_list.h"

namespace horalink::sync {

TSynchroniser::TSynchroniser(IServerSync& server_sync, TKissMemory& kisses, std::function<uint64_t()> now_ms)
    : server_sync_(server_sync), kisses_(kisses), now_ms_(std::move(now_ms)) {}

TSyncResult TSynchroniser::Synchronise(const TSyncJob& job) {
  TSyncResult result;
  result.Port = job.Port;
  int tried = 0;
  // Every entry's measurement of this synchronisation: a large correction
  // one entry holds back may be confirmed by a later one (another name, or
  // another address written as such, whose reply comes from another address).
  TStepAgreement agreement;
  std::optional<TSyncResult> held;
  for (const std::string& server : ParseServerList(job.Servers)) {
    if (kisses_.IsHeldBack(server, now_ms_())) continue;
    ++tried;
    result = server_sync_.Synchronise({server, job.Port, job.TimeoutMs, job.MaxSamples, job.SetClock, &agreement});
    if (result.Outcome == TSyncOutcome::KissOfDeath) kisses_.NoteKiss(server, result.KissCode, now_ms_());
    if (result.Usable()) kisses_.NoteUsable(server);
    // A usable reply, or one the clock could not be set from at all: no other server does better.
    if (RowOf(result.Outcome).EndsTheList) break;
    // The first correction refused; one refused though confirmed (over the
    // bound or the day's budget) says more than one no server confirmed.
    const bool refused =
        result.Outcome == TSyncOutcome::CorrectionRefused || result.Outcome == TSyncOutcome::StepBudgetRefused;
    if (refused && (!held || (held->Unconfirmed && !result.Unconfirmed))) held = result;
  }
  // A correction refused says more than a later server's silence: the clock
  // is off by that much, and it was not made.
  if (held && !RowOf(result.Outcome).EndsTheList) result = *held;
  result.ServersTried = tried;
  return result;
}

}  // namespace horalink::sync
