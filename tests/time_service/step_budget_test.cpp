// The service's bound on its steps over a day, alone on virtual time and in
// the service's exchange against scripted servers; the exchange's use of the
// addresses resolved for the request.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "fake_monotonic_clock.h"
#include "time_service/bounded_lookup.h"
#include "time_service/direct_exchanger.h"
#include "time_service/step_budget.h"
#include "virtual_world.h"

namespace horalink::time_service {
namespace {

using sync::TSyncOutcome;
using testing::TServerAct;

constexpr uint64_t kHourMs = 3600ULL * 1000ULL;
constexpr double kHour = 3600.0;

// Each step: the hours since the start, the step asked, whether the budget
// allows it (then it is made and counted), and the sum of the last 24 h after it.
TEST(StepBudget, TheStepsOfTheLast24HoursStayWithinTheBound) {
  FakeMonotonicClock clock {5000};
  TStepBudget budget(clock);
  const uint32_t bound = 48 * 3600;  // the default MaxCorrectionSeconds
  const struct {
    uint64_t AtHours;
    double Step;
    bool Allowed;
    double SpentHours;
  } steps[] = {
      {0, 20 * kHour, true, 20},
      {1, -20 * kHour, true, 40},  // a step back counts as much as one forward
      {2, 20 * kHour, false, 40},  // the third 20 h step: refused
      {3, 8 * kHour, true, 48},    // up to the bound exactly
      {4, 0.001, false, 48},       // and not a millisecond beyond it
      {24, 20 * kHour, true, 48},  // the first step has left the window
      {26, 20 * kHour, true, 48},  // 28 h from 3 and 24, 20 h now
  };
  const uint64_t start = clock.Now;
  for (const auto& step : steps) {
    clock.Now = start + step.AtHours * kHourMs;
    SCOPED_TRACE("at hour " + std::to_string(step.AtHours));
    const bool allowed = budget.Allows(step.Step, bound);
    EXPECT_EQ(allowed, step.Allowed);
    if (allowed) budget.Spend(step.Step);
    EXPECT_EQ(budget.SpentMs(), static_cast<uint64_t>(step.SpentHours * kHourMs));
  }
}

TEST(StepBudget, NoBoundAllowsEveryStepAndAFigureThatIsNoNumberNone) {
  FakeMonotonicClock clock {5000};
  TStepBudget budget(clock);
  budget.Spend(1e9);
  EXPECT_TRUE(budget.Allows(1e9, 0));
  EXPECT_FALSE(budget.Allows(std::numeric_limits<double>::quiet_NaN(), 1));
  EXPECT_FALSE(budget.Allows(std::numeric_limits<double>::infinity(), 4000000000u));
}

// The real exchange of the service on a virtual network: a name resolved by
// the bounded lookup, the step refused once the day's budget is spent, and
// the clock left alone then.
class ServiceExchangeTest : public ::testing::Test {
 protected:
  testing::VirtualWorld world_;
  FakeMonotonicClock ticks_ {5000};
  TStepBudget budget_ {ticks_};
  TBoundedLookup lookup_ {[this](const std::string& host) { return world_.Resolve(host); }, 1000, 2};
  TDirectExchanger exchanger_ {world_, world_, world_, [this](int ms) { world_.Advance(ms / 1000.0); }, lookup_,
                               budget_, 0};

  sync::TSyncResult Exchange(const std::string& name, const TExchangeLimits& limits) {
    const TLookup lookup = exchanger_.Resolve(name);
    return exchanger_.Exchange({name, 123, 500, 1, true}, lookup.Addresses, limits);
  }
};

TEST_F(ServiceExchangeTest, ThreeStepsOfTwoFifthsOfTheBoundTheThirdRefused) {
  world_.Names["time.example"] = {platform::IPv4Address(0xC0000201)};
  world_.Script["192.0.2.1"] = {{TServerAct::Good, 40.0, 0.002}};
  TExchangeLimits limits;
  limits.AllowLocalServers = true;
  limits.MaxCorrectionSeconds = 100;
  const TSyncOutcome expected[] = {TSyncOutcome::Set, TSyncOutcome::Set, TSyncOutcome::StepBudgetRefused};
  for (const TSyncOutcome outcome : expected) {
    ticks_.Now += 60000;
    const sync::TSyncResult result = Exchange("time.example", limits);
    EXPECT_EQ(result.Outcome, outcome) << sync::DescribeResult(result);
    EXPECT_NEAR(result.OffsetSeconds, 40.0, 0.001);
  }
  EXPECT_EQ(world_.TimesSet.size(), 4u) << "the refused step set the clock";  // two steps, each set twice
  EXPECT_EQ(budget_.SpentMs(), 80000u);
  // A day after the first step the budget has room again.
  ticks_.Now += kStepBudgetWindowMs - 2 * 60000;
  EXPECT_EQ(Exchange("time.example", limits).Outcome, TSyncOutcome::Set);
}

// The exchange goes to the addresses the request was checked by, not to
// what the name gives when asked again.
TEST_F(ServiceExchangeTest, TheExchangeUsesTheAddressesAsResolvedAndLooksNothingUpAgain) {
  world_.Names["pool.example"] = {platform::IPv4Address(0xC0000201)};
  world_.Script["192.0.2.1"] = {{TServerAct::Good, 0.5, 0.002}};
  world_.Script["192.0.2.66"] = {{TServerAct::Good, 0.5, 0.002}};
  const TLookup lookup = exchanger_.Resolve("pool.example");
  ASSERT_EQ(lookup.Addresses.size(), 1u);
  world_.Names["pool.example"] = {platform::IPv4Address(0xC0000242)};  // the name now says otherwise
  const sync::TSyncResult result = exchanger_.Exchange({"pool.example", 123, 500, 1, true}, lookup.Addresses, {});
  EXPECT_EQ(result.Outcome, TSyncOutcome::Set) << sync::DescribeResult(result);
  ASSERT_EQ(world_.Sent.size(), 1u);
  EXPECT_EQ(world_.Sent[0].Address, "192.0.2.1");
}

TEST_F(ServiceExchangeTest, AtMostTheServicesCountOfAddressesIsKept) {
  std::vector<platform::TIpAddress> many;
  for (uint32_t i = 1; i <= 6; ++i) many.push_back(platform::IPv4Address(0xC0000200 + i));
  world_.Names["many.example"] = many;
  const TLookup lookup = exchanger_.Resolve("many.example");
  ASSERT_EQ(lookup.Addresses.size(), static_cast<size_t>(time_service_link::kServiceMaxAddresses));
  EXPECT_EQ(lookup.Addresses[0], many[0]);
  EXPECT_TRUE(exchanger_.Resolve("unknown.example").Addresses.empty());
}

}  // namespace
}  // namespace horalink::time_service
