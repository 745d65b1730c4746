// The bound on the steps of a program that sets the clock itself, over a day of its own life, kept in memory.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>

#include "sync/step_budget.h"

namespace horalink::sync {

// How far back a process's steps count: a day, as the time service's do.
inline constexpr uint64_t kProcessStepWindowMs = 24ULL * 3600ULL * 1000ULL;

// The sum of the sizes of the steps this process made in the last
// kProcessStepWindowMs stays within a bound, so that no run of steps, each
// within the bound on one correction, walks the clock far. In memory only:
// each program that sets its own clock (run elevated, or horalink-sync
// --set) is its own process with its own budget, and the time service keeps
// the machine's. Not shared between threads.
class TProcessStepBudget final : public IStepBudget {
 public:
  // max_seconds bounds the sum (0: no bound); now_ms reads a steady
  // millisecond count.
  TProcessStepBudget(uint32_t max_seconds, std::function<uint64_t()> now_ms)
      : max_ms_(uint64_t {max_seconds} * 1000U), now_ms_(std::move(now_ms)) {}

  // True when the sum, this step included, is within the bound; taken to the
  // millisecond, as the clock is set, so that a step that reaches the bound
  // exactly is allowed.
  bool Allows(double offset_seconds) override;
  void Spend(double offset_seconds) override;

 private:
  void Forget(uint64_t now_ms);

  struct TStep {
    uint64_t AtMs = 0;
    uint64_t SizeMs = 0;
  };

  uint64_t max_ms_;
  std::function<uint64_t()> now_ms_;
  std::deque<TStep> steps_;
  uint64_t spent_ms_ = 0;
};

}  // namespace horalink::sync
