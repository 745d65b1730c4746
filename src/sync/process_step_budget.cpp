// A process's own day of steps, summed against its bound.
#include "sync/process_step_budget.h"

#include <cmath>
#include <limits>

namespace horalink::sync {
namespace {

// A step's size in whole milliseconds; a figure that is not a number, or
// beyond any clock, counts as more than any bound.
uint64_t SizeMs(double offset_seconds) {
  const double ms = std::round(std::fabs(offset_seconds) * 1000.0);
  if (!(ms < 1e15)) return std::numeric_limits<uint64_t>::max() / 4;
  return static_cast<uint64_t>(ms);
}

}  // namespace

void TProcessStepBudget::Forget(uint64_t now_ms) {
  while (!steps_.empty() && now_ms - steps_.front().AtMs >= kProcessStepWindowMs) {
    spent_ms_ -= steps_.front().SizeMs;
    steps_.pop_front();
  }
}

bool TProcessStepBudget::Allows(double offset_seconds) {
  if (max_ms_ == 0) return true;
  Forget(now_ms_());
  return spent_ms_ + SizeMs(offset_seconds) <= max_ms_;
}

void TProcessStepBudget::Spend(double offset_seconds) {
  const uint64_t now = now_ms_();
  Forget(now);
  steps_.push_back({now, SizeMs(offset_seconds)});
  spent_ms_ += steps_.back().SizeMs;
}

}  // namespace horalink::sync
