// The sum of the clock's steps over the last 24 hours, kept against the machine's bound.
#include "time_service/step_budget.h"

#include <cmath>
#include <limits>

namespace horalink::time_service {
namespace {

// A step's size in whole milliseconds; a figure that is not a number, or
// beyond any clock, counts as more than any bound.
uint64_t SizeMs(double offset_seconds) {
  const double ms = std::round(std::fabs(offset_seconds) * 1000.0);
  if (!(ms < 1e15)) return std::numeric_limits<uint64_t>::max() / 4;
  return static_cast<uint64_t>(ms);
}

}  // namespace

void TStepBudget::Forget(uint64_t now_ms) {
  while (!steps_.empty() && now_ms - steps_.front().AtMs >= kStepBudgetWindowMs) {
    spent_ms_ -= steps_.front().SizeMs;
    steps_.pop_front();
  }
}

bool TStepBudget::Allows(double offset_seconds, uint32_t max_seconds) {
  if (max_seconds == 0) return true;
  const std::lock_guard<std::mutex> lock(mutex_);
  Forget(clock_.Milliseconds());
  return spent_ms_ + SizeMs(offset_seconds) <= uint64_t {max_seconds} * 1000U;
}

void TStepBudget::Spend(double offset_seconds) {
  const std::lock_guard<std::mutex> lock(mutex_);
  const uint64_t now = clock_.Milliseconds();
  Forget(now);
  const TStep step {now, SizeMs(offset_seconds)};
  steps_.push_back(step);
  spent_ms_ += step.SizeMs;
}

uint64_t TStepBudget::SpentMs() {
  const std::lock_guard<std::mutex> lock(mutex_);
  Forget(clock_.Milliseconds());
  return spent_ms_;
}

}  // namespace horalink::time_service
