// The service's warnings per caller: one a minute, the next one written counting those left out.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>

#include "fake_monotonic_clock.h"
#include "time_service/warning_limit.h"

namespace horalink::time_service {
namespace {

TEST(WarningLimit, OneAMinuteForEachCallerTheNextCountingThoseLeftOut) {
  FakeMonotonicClock clock {7000};
  TWarningLimit limit(clock);
  constexpr std::optional<uint64_t> kLeftOut = std::nullopt;
  // Each step: ms since the start, the caller, and what Admit says.
  const struct {
    uint64_t AtMs;
    const char* Caller;
    std::optional<uint64_t> Admitted;
  } steps[] = {
      {0, "S-1-5-21-1", 0},
      {1, "S-1-5-21-1", kLeftOut},
      {30000, "S-1-5-21-1", kLeftOut},
      {30000, "S-1-5-21-2", 0},  // another user is not held back
      {30000, "", 0},            // nor callers not identified
      {30001, "", kLeftOut},
      {59999, "S-1-5-21-1", kLeftOut},
      {60000, "S-1-5-21-1", 3},  // a minute on: written, saying three were left out
      {60001, "S-1-5-21-1", kLeftOut},
      {90000, "S-1-5-21-2", 0},
      {600000, "S-1-5-21-1", 1},  // left out long ago, still counted in the next one written
      {600000 + 60000, "S-1-5-21-1", 0},
  };
  const uint64_t start = clock.Now;
  for (const auto& step : steps) {
    clock.Now = start + step.AtMs;
    EXPECT_EQ(limit.Admit(step.Caller), step.Admitted) << step.AtMs << " [" << step.Caller << "]";
  }
}

TEST(WarningLimit, CallersWithNothingLeftOutAreForgottenAfterAMinute) {
  FakeMonotonicClock clock {7000};
  TWarningLimit limit(clock);
  for (int i = 0; i < 100; ++i) limit.Admit("S-1-5-21-" + std::to_string(i));
  limit.Admit("S-1-5-21-0");  // left out: remembered until written
  EXPECT_EQ(limit.CallerCount(), 100u);
  clock.Now += kCallerWarningSpacingMs;
  limit.Admit("S-1-5-21-late");
  EXPECT_EQ(limit.CallerCount(), 2u);
  EXPECT_EQ(limit.Admit("S-1-5-21-0"), std::optional<uint64_t> {1});
}

// A test run of the service's code gives a shorter spacing: it replaces the
// minute both for holding warnings back and for forgetting callers.
TEST(WarningLimit, AGivenSpacingReplacesTheMinute) {
  FakeMonotonicClock clock {7000};
  TWarningLimit limit(clock, 5000);
  EXPECT_EQ(limit.Admit("S-1-5-21-1"), std::optional<uint64_t> {0});
  clock.Now += 4999;
  EXPECT_EQ(limit.Admit("S-1-5-21-1"), std::nullopt);
  clock.Now += 1;
  EXPECT_EQ(limit.Admit("S-1-5-21-1"), std::optional<uint64_t> {1});
  clock.Now += 5000;
  limit.Admit("S-1-5-21-2");
  EXPECT_EQ(limit.CallerCount(), 1u);
}

}  // namespace
}  // namespace horalink::time_service
