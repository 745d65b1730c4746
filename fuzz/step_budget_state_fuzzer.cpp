// Fuzzes the time service's reading of its step budget's file: any bytes are
// read back as the file's text or refused, a text read is written again the
// same, and a budget started from them is empty again a day later.
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "time_service/step_budget.h"
#include "time_service/step_budget_state.h"

namespace {

using namespace horalink;

void Check(bool condition) {
  if (!condition) std::abort();
}

class Ticks final : public time_service::IMonotonicClock {
 public:
  uint64_t Now = 30000;
  uint64_t Milliseconds() override { return Now; }
};

class Wall final : public platform::ISystemClock {
 public:
  TLocalDateTime ReadLocalTime() override { return 0; }
  platform::TUtcTicks ReadPreciseUtc() override { return 13'400'000'000'000LL * 10000; }
  platform::TTimeZoneReading ReadTimeZone() override { return {}; }
  std::string SystemErrorText(uint32_t) override { return {}; }
  bool SetLocalTime(const TSystemTime&) override { return false; }
};

class Store final : public time_service::IStepBudgetStore {
 public:
  explicit Store(std::string text) : Text(std::move(text)) {}
  std::optional<std::string> Load() override { return Text; }
  bool Save(std::string_view text) override {
    Text = text;
    return true;
  }
  std::string Text;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  if (const std::optional<time_service::TStoredBudget> read = time_service::ParseStoredBudget(text)) {
    Check(read->Steps.size() <= time_service::kMaxStoredSteps);
    Check(time_service::FormatStoredBudget(*read) == text);
  }
  Ticks ticks;
  Wall wall;
  Store store(text);
  time_service::TStepBudget budget(ticks, wall, store);
  budget.SpentMs();
  // What it saved is read back whole.
  Check(time_service::ParseStoredBudget(store.Text) || store.Text == text);
  ticks.Now += time_service::kStepBudgetWindowMs;
  Check(budget.SpentMs() == 0);
  return 0;
}
