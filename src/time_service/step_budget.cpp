// The sum of the clock's steps over the last 24 hours, kept against the machine's bound and across the service's runs.
#include "time_service/step_budget.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <limits>
#include <optional>
#include <string>

namespace horalink::time_service {
namespace {

// More than any bound (a REG_DWORD of seconds), and far from overflowing
// when added to itself.
constexpr uint64_t kBeyondAnyBoundMs = std::numeric_limits<uint64_t>::max() / 4;

// A step's size in whole milliseconds; a figure that is not a number, or
// beyond any clock, counts as more than any bound.
uint64_t SizeMs(double offset_seconds) {
  const double ms = std::round(std::fabs(offset_seconds) * 1000.0);
  if (!(ms < 1e15)) return kBeyondAnyBoundMs;
  return static_cast<uint64_t>(ms);
}

// a + b, no more than kBeyondAnyBoundMs.
uint64_t AddSizes(uint64_t a, uint64_t b) {
  return std::min(kBeyondAnyBoundMs, std::min(a, kBeyondAnyBoundMs) + std::min(b, kBeyondAnyBoundMs));
}

// Milliseconds since 1601 of a wall clock reading.
int64_t UtcMs(platform::TUtcTicks ticks) { return ticks / (platform::kTicksPerSecond / 1000); }

}  // namespace

TStepBudget::TStepBudget(IMonotonicClock& clock, platform::ISystemClock& wall_clock, IStepBudgetStore& store)
    : clock_(clock), wall_clock_(&wall_clock), store_(&store) {
  Load();
}

int64_t TStepBudget::Now() {
  return static_cast<int64_t>(std::min<uint64_t>(clock_.Milliseconds(), std::numeric_limits<int64_t>::max() / 2));
}

void TStepBudget::Forget(int64_t now_ms) {
  while (!steps_.empty() && now_ms - steps_.front().AtMs >= static_cast<int64_t>(kStepBudgetWindowMs)) {
    steps_.pop_front();
  }
}

uint64_t TStepBudget::Spent() const {
  uint64_t spent = 0;
  for (const TStep& step : steps_) spent = AddSizes(spent, step.SizeMs);
  return spent;
}

void TStepBudget::Load() {
  const int64_t now = Now();
  std::optional<TStoredBudget> stored;
  try {
    const std::optional<std::string> text = store_->Load();
    if (!text) return;  // never saved: nothing spent
    stored = ParseStoredBudget(*text);
  } catch (const std::exception&) {
    stored.reset();
  }
  if (!stored) {
    // Whatever it held, it may have been a day's worth of steps. Saved at
    // once, so that the next start reads the same, and it ages from now.
    steps_.push_back({now, now, kBeyondAnyBoundMs});
    Save(now);
    return;
  }
  // The time since the save that no steady clock saw: the wall clock's
  // advance, none when it went back.
  const int64_t wall_now = UtcMs(wall_clock_->ReadPreciseUtc());
  const uint64_t since_save =
      wall_now > stored->SavedUtcMs ? static_cast<uint64_t>(wall_now - stored->SavedUtcMs) : 0;
  for (const TStoredStep& step : stored->Steps) {
    // An age beyond the window, read or added, is a step already forgotten.
    if (step.AgeMs >= kStepBudgetWindowMs || since_save >= kStepBudgetWindowMs - step.AgeMs) continue;
    const int64_t at = now - static_cast<int64_t>(step.AgeMs + since_save);
    const uint64_t size = std::min(step.SizeMs, kBeyondAnyBoundMs);
    // Kept in time order whatever order the file gave: a step out of order
    // joins the newest one kept, which then counts it as long as itself.
    if (!steps_.empty() && at <= steps_.back().AtMs) {
      steps_.back().SizeMs = AddSizes(steps_.back().SizeMs, size);
      continue;
    }
    steps_.push_back({at, at, size});
  }
}

void TStepBudget::Save(int64_t now_ms) {
  if (store_ == nullptr) return;
  TStoredBudget stored;
  stored.SavedUtcMs = UtcMs(wall_clock_->ReadPreciseUtc());
  for (const TStep& step : steps_) {
    stored.Steps.push_back({static_cast<uint64_t>(std::max<int64_t>(0, now_ms - step.AtMs)), step.SizeMs});
  }
  // Not saved: the budget in memory still holds until the service stops.
  store_->Save(FormatStoredBudget(stored));
}

bool TStepBudget::Allows(double offset_seconds, uint32_t max_seconds) {
  if (max_seconds == 0) return true;
  const std::lock_guard<std::mutex> lock(mutex_);
  Forget(Now());
  return AddSizes(Spent(), SizeMs(offset_seconds)) <= uint64_t {max_seconds} * 1000U;
}

void TStepBudget::Spend(double offset_seconds) {
  const std::lock_guard<std::mutex> lock(mutex_);
  const int64_t now = Now();
  Forget(now);
  const uint64_t size = SizeMs(offset_seconds);
  // A step that moved the clock by less than a millisecond counts nothing.
  if (size == 0) return;
  if (!steps_.empty() && now - steps_.back().FirstMs < static_cast<int64_t>(kStepMergeMs)) {
    steps_.back().AtMs = std::max(steps_.back().AtMs, now);
    steps_.back().SizeMs = AddSizes(steps_.back().SizeMs, size);
  } else {
    steps_.push_back({now, now, size});
  }
  Save(now);
}

uint64_t TStepBudget::SpentMs() {
  const std::lock_guard<std::mutex> lock(mutex_);
  Forget(Now());
  return Spent();
}

}  // namespace horalink::time_service
