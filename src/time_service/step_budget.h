// The time service's bound on its steps of the clock over a day: the sum of
// the steps made in the last 24 hours stays within MaxCorrectionSeconds, so
// that no run of allowed steps walks the clock far; kept in the service's own
// file, so that a restart, a crash or a reboot does not start a fresh one.
#pragma once

#include <cstdint>
#include <deque>
#include <mutex>

#include "platform/system_clock.h"
#include "sync/step_budget.h"
#include "time_service/monotonic_clock.h"
#include "time_service/step_budget_state.h"

namespace horalink::time_service {

// How far back the steps made count.
inline constexpr uint64_t kStepBudgetWindowMs = 24ULL * 3600ULL * 1000ULL;
// Steps within this time of the first of them are kept as one, made when
// the last of them was (so they count a little longer, never shorter): the
// budget keeps at most one entry a minute, whatever the rate of steps.
inline constexpr uint64_t kStepMergeMs = 60ULL * 1000ULL;

class TStepBudget {
 public:
  // A budget in memory only, from nothing.
  explicit TStepBudget(IMonotonicClock& clock) : clock_(clock) {}
  // A budget kept in store: read back now, and saved at each step. The ages
  // of the stored steps go on from the steady clock's at the save, plus the
  // wall clock's advance since the save (none when it went back): the time
  // the service did not run, a reboot's among it, which no steady clock
  // spans. The service's own steps all precede its last save, so they do not
  // count in that advance. A store that cannot be read, or holds what its
  // saves never write, counts as a budget spent in full now: the clock is
  // not stepped on trust for the next 24 hours.
  TStepBudget(IMonotonicClock& clock, platform::ISystemClock& wall_clock, IStepBudgetStore& store);

  // True when a step of offset_seconds (either sign) keeps the sum of the
  // steps' sizes in the last kStepBudgetWindowMs, this one included, within
  // max_seconds; 0 means no bound. Taken to the millisecond, as the clock is
  // set, so that a step that reaches the bound exactly is allowed.
  bool Allows(double offset_seconds, uint32_t max_seconds);
  // Counts a step of offset_seconds made now (and saves the budget, when it is kept).
  void Spend(double offset_seconds);
  // The sum of the steps' sizes in the last kStepBudgetWindowMs, in milliseconds.
  uint64_t SpentMs();

 private:
  // One step, or several within kStepMergeMs of the first: when the first and
  // the last were made, by the steady clock (before its start, for a step
  // read back from the store, so signed), and their sizes' sum.
  struct TStep {
    int64_t FirstMs = 0;
    int64_t AtMs = 0;
    uint64_t SizeMs = 0;
  };

  // The steady clock's reading now, as the steps' times count it.
  int64_t Now();
  // Forgets the steps older than the window. Called with mutex_ held.
  void Forget(int64_t now_ms);
  // The sum of the steps kept. Called with mutex_ held.
  uint64_t Spent() const;
  // Reads the store back; called once, from the constructor.
  void Load();
  // Writes the steps to the store. Called with mutex_ held.
  void Save(int64_t now_ms);

  IMonotonicClock& clock_;
  platform::ISystemClock* wall_clock_ = nullptr;
  IStepBudgetStore* store_ = nullptr;
  std::mutex mutex_;
  std::deque<TStep> steps_;
};

// The budget as one synchronisation asks it, under the bound read for its request.
class TStepBudgetUnderBound final : public sync::IStepBudget {
 public:
  TStepBudgetUnderBound(TStepBudget& budget, uint32_t max_seconds) : budget_(budget), max_seconds_(max_seconds) {}
  bool Allows(double offset_seconds) override { return budget_.Allows(offset_seconds, max_seconds_); }
  void Spend(double offset_seconds) override { budget_.Spend(offset_seconds); }

 private:
  TStepBudget& budget_;
  uint32_t max_seconds_;
};

}  // namespace horalink::time_service
