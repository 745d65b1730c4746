// The service's bound on its steps over a day, alone on virtual time, kept
// across the service's runs in its file, and in the service's exchange
// against scripted servers; the exchange's use of the
// addresses resolved for the request.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "fake_monotonic_clock.h"
#include "support/fake_file_system.h"
#include "time_service/bounded_lookup.h"
#include "time_service/direct_exchanger.h"
#include "time_service/step_budget.h"
#include "time_service/step_budget_state.h"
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

// The wall clock alone, set by the test: what moves across a reboot, and
// what the service's own steps move.
class FakeWallClock final : public platform::ISystemClock {
 public:
  int64_t UtcMs = 13'400'000'000'000;  // 2025, in milliseconds since 1601
  TLocalDateTime ReadLocalTime() override { return 0; }
  platform::TUtcTicks ReadPreciseUtc() override { return UtcMs * 10000; }
  platform::TTimeZoneReading ReadTimeZone() override { return {}; }
  std::string SystemErrorText(uint32_t) override { return {}; }
  bool SetLocalTime(const TSystemTime&) override { return false; }
};

constexpr char kBudgetPath[] = "C:\\ServiceProfile\\Horalink\\StepBudget.txt";
constexpr uint32_t kBound = 48 * 3600;  // the default MaxCorrectionSeconds

// The service's runs one after another over one stored budget: each start
// reads what the last run saved, the steady clock going on (a restart) or
// starting again near zero (a reboot), the wall clock moved on as the test says.
class KeptStepBudgetTest : public ::testing::Test {
 protected:
  testing::FakeFileSystem files_;
  TStepBudgetFile store_ {files_, kBudgetPath};
  FakeWallClock wall_;
  FakeMonotonicClock ticks_ {3'600'000};
  std::unique_ptr<TStepBudget> budget_ = Start();

  std::unique_ptr<TStepBudget> Start() { return std::make_unique<TStepBudget>(ticks_, wall_, store_); }
  // The service stops for down_ms (the machine off, for a reboot), then starts again.
  void Restart(uint64_t down_ms, bool reboot) {
    budget_.reset();
    wall_.UtcMs += static_cast<int64_t>(down_ms);
    ticks_.Now = reboot ? 30'000 : ticks_.Now + down_ms;
    budget_ = Start();
  }
  // Time passes with the service running.
  void Run(uint64_t ms) {
    ticks_.Now += ms;
    wall_.UtcMs += static_cast<int64_t>(ms);
  }
  // A step the service makes: the clock moved by it, then counted.
  void Step(double seconds) {
    ASSERT_TRUE(budget_->Allows(seconds, kBound));
    wall_.UtcMs += static_cast<int64_t>(seconds * 1000);
    budget_->Spend(seconds);
  }
};

// A restart, a crash's restart or a reboot starts no fresh budget: the steps
// count until 24 hours after they were made, the time the service did not
// run counted by the wall clock.
TEST_F(KeptStepBudgetTest, TheStepsCountAcrossARestartAndAReboot) {
  Step(20 * kHour);
  Run(kHourMs);
  Step(-20 * kHour);
  Restart(60'000, false);
  EXPECT_EQ(budget_->SpentMs(), 40 * kHourMs) << "a restart forgot the steps";
  EXPECT_FALSE(budget_->Allows(8 * kHour + 0.001, kBound));
  Restart(2 * kHourMs, true);
  EXPECT_EQ(budget_->SpentMs(), 40 * kHourMs) << "a reboot forgot the steps";
  // 24 h after the first step: 1 h of running, 1 min and 2 h down, and the rest running now.
  Run(kStepBudgetWindowMs - kHourMs - 60'000 - 2 * kHourMs - 1);
  EXPECT_EQ(budget_->SpentMs(), 40 * kHourMs);
  Run(1);
  EXPECT_EQ(budget_->SpentMs(), 20 * kHourMs);
  Run(kHourMs);
  EXPECT_EQ(budget_->SpentMs(), 0u);
}

// The wall clock may be wrong across a reboot. Moved back (a flat battery),
// the time down counts as none, and the steps count longer; the service's
// own step forward does not count as time passed, since it was saved after it.
TEST_F(KeptStepBudgetTest, AWallClockMovedBackOrStepsForwardForgetsNothingEarly) {
  Step(40 * kHour);
  Restart(kHourMs, true);
  EXPECT_EQ(budget_->SpentMs(), 40 * kHourMs) << "the service's own step forward made its step look old";
  wall_.UtcMs -= 20 * static_cast<int64_t>(kHourMs);  // set back while the machine was off
  Restart(kHourMs, true);
  EXPECT_EQ(budget_->SpentMs(), 40 * kHourMs);
  // The file was last saved at the step; neither hour down since is seen
  // now, so the step counts a full day from this start.
  Run(kStepBudgetWindowMs - 1);
  EXPECT_EQ(budget_->SpentMs(), 40 * kHourMs);
  Run(1);
  EXPECT_EQ(budget_->SpentMs(), 0u);
}

// The file is outside input: whatever it holds, it can at most make the
// budget spent, for no longer than 24 hours from the start that read it;
// a step that left the window is forgotten. An unreadable file counts as
// spent and is written again at once, so it ages from then.
TEST_F(KeptStepBudgetTest, AFileThatCannotBeReadCountsAsSpentForADayAtMost) {
  const std::string many_steps = [] {
    std::string text = "horalink-step-budget 1\nsaved 13400000000000\n";
    for (size_t i = 0; i <= kMaxStoredSteps; ++i) text += "step 0 1\n";
    return text;
  }();
  const struct {
    const char* Name;
    std::string Text;
    bool Unreadable;
    uint64_t SpentMs;  // after the start; kSpent: beyond any bound
  } cases[] = {
      {"empty", "", false, 0},
      {"not the budget", "MZ\x90\x00 garbage", false, 0},
      {"no line end at the end", "horalink-step-budget 1\nsaved 13400000000000", false, 0},
      {"a negative age", "horalink-step-budget 1\nsaved 13400000000000\nstep -5 1000\n", false, 0},
      {"too many steps", many_steps, false, 0},
      {"cannot be opened", "horalink-step-budget 1\nsaved 13400000000000\n", true, 0},
      {"a step older than the day", "horalink-step-budget 1\nsaved 13400000000000\nstep 86400000 5000\n", false, 0},
      {"a size beyond any bound",
       "horalink-step-budget 1\nsaved 13400000000000\nstep 0 9999999999999999999\n", false, 0},
      {"saved in the future", "horalink-step-budget 1\nsaved 9000000000000000\nstep 3600000 5000\n", false, 0},
      {"saved an hour ago", "horalink-step-budget 1\nsaved 13399996400000\nstep 82800000 5000\nstep 0 7000\n",
       false, 0},
  };
  const uint64_t spent_in_full = std::numeric_limits<uint64_t>::max() / 4;
  const uint64_t expected[] = {spent_in_full, spent_in_full, spent_in_full, spent_in_full, spent_in_full,
                               spent_in_full, 0,             spent_in_full, 5000,          7000};
  size_t index = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    files_.Files[kBudgetPath] = c.Text;
    files_.Unreadable.clear();
    if (c.Unreadable) files_.Unreadable.insert(kBudgetPath);
    wall_.UtcMs = 13'400'000'000'000;
    ticks_.Now = 30'000;
    budget_ = Start();
    EXPECT_EQ(budget_->SpentMs(), expected[index]);
    EXPECT_EQ(budget_->Allows(0.001, kBound), expected[index] < uint64_t {kBound} * 1000);
    // Never longer than a day from this start.
    ticks_.Now += kStepBudgetWindowMs;
    EXPECT_EQ(budget_->SpentMs(), 0u);
    if (expected[index] == spent_in_full && !c.Unreadable) {
      EXPECT_TRUE(ParseStoredBudget(files_.Files[kBudgetPath])) << "the unreadable file was not written again";
    }
    ++index;
  }
}

// However often the clock is stepped, the budget keeps one entry a minute,
// each counted from the last step in it, and the file stays small.
TEST_F(KeptStepBudgetTest, StepsCloseTogetherAreKeptAsOne) {
  for (int i = 0; i < 600; ++i) {
    Step(0.25);
    Run(1000);
  }
  EXPECT_EQ(budget_->SpentMs(), 150'000u);
  const std::optional<TStoredBudget> stored = ParseStoredBudget(files_.Files[kBudgetPath]);
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->Steps.size(), 10u);
  // The first minute's steps are forgotten 24 h after the last of them, not the first.
  Run(kStepBudgetWindowMs - 600'000 + 59'000 - 1);
  EXPECT_EQ(budget_->SpentMs(), 150'000u);
  Run(1);
  EXPECT_EQ(budget_->SpentMs(), 135'000u);
}

// The file's text read back as written; anything else is not read at all.
TEST(StoredStepBudget, ReadsBackWhatItWritesAndNothingElse) {
  const TStoredBudget budget {13'400'000'000'000, {{86'399'999, 1}, {5, 9'999'999'999'999'999'999ULL}, {0, 0}}};
  const std::string text = FormatStoredBudget(budget);
  EXPECT_EQ(text, "horalink-step-budget 1\nsaved 13400000000000\nstep 86399999 1\nstep 5 9999999999999999999\nstep 0 0\n");
  const std::optional<TStoredBudget> back = ParseStoredBudget(text);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->SavedUtcMs, budget.SavedUtcMs);
  ASSERT_EQ(back->Steps.size(), 3u);
  EXPECT_EQ(back->Steps[1].SizeMs, 9'999'999'999'999'999'999ULL);
  for (const char* bad : {
           "horalink-step-budget 2\nsaved 1\n",
           "horalink-step-budget 1\n",
           "horalink-step-budget 1\nstep 1 1\n",
           "horalink-step-budget 1\nsaved 1\nstep 1\n",
           "horalink-step-budget 1\nsaved 1\nstep 1 1 1\n",
           "horalink-step-budget 1\nsaved 1\nstep  1 1\n",
           "horalink-step-budget 1\nsaved 1\nstep 1 1 \n",
           "horalink-step-budget 1\nsaved 1\nstep +1 1\n",
           "horalink-step-budget 1\nsaved 01\n",
           "horalink-step-budget 1\nsaved 1\nstep 1 10000000000000000000\n",
           "horalink-step-budget 1\nsaved 9223372036854775808\n",
           "horalink-step-budget 1\r\nsaved 1\r\n",
           "horalink-step-budget 1\nsaved 1\nsaved 1\n",
       }) {
    EXPECT_FALSE(ParseStoredBudget(bad)) << bad;
  }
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
