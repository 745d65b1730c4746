// The time service's bound on its steps of the clock over a day: the sum of
// the steps made in the last 24 hours stays within MaxCorrectionSeconds, so
// that no run of allowed steps walks the clock far.
#pragma once

#include <cstdint>
#include <deque>
#include <mutex>

#include "sync/step_budget.h"
#include "time_service/monotonic_clock.h"

namespace horalink::time_service {

// How far back the steps made count.
inline constexpr uint64_t kStepBudgetWindowMs = 24ULL * 3600ULL * 1000ULL;

class TStepBudget {
 public:
  explicit TStepBudget(IMonotonicClock& clock) : clock_(clock) {}

  // True when a step of offset_seconds (either sign) keeps the sum of the
  // steps' sizes in the last kStepBudgetWindowMs, this one included, within
  // max_seconds; 0 means no bound. Taken to the millisecond, as the clock is
  // set, so that a step that reaches the bound exactly is allowed.
  bool Allows(double offset_seconds, uint32_t max_seconds);
  // Counts a step of offset_seconds made now.
  void Spend(double offset_seconds);
  // The sum of the steps' sizes in the last kStepBudgetWindowMs, in milliseconds.
  uint64_t SpentMs();

 private:
  // Forgets the steps older than the window. Called with mutex_ held.
  void Forget(uint64_t now_ms);

  struct TStep {
    uint64_t AtMs = 0;
    uint64_t SizeMs = 0;
  };

  IMonotonicClock& clock_;
  std::mutex mutex_;
  std::deque<TStep> steps_;
  uint64_t spent_ms_ = 0;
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
