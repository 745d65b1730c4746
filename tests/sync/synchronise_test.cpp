// The one synchronisation against scripted servers on virtual time:
// samples, spacing, failover, kisses, several addresses, and each reason.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <tuple>

#include "sntp/ntp_timestamp.h"
#include "sync/clock_stepper.h"
#include "sync/direct_server_sync.h"
#include "sync/process_step_budget.h"
#include "sync/sample_plan.h"
#include "sync/synchroniser.h"
#include "virtual_world.h"

namespace horalink::sync {
namespace {

using testing::TServerAct;
using testing::VirtualWorld;

platform::TIpAddress V4(uint32_t a) { return platform::IPv4Address(a); }
platform::TIpAddress V6(const char* text) { return *platform::ParseAddressLiteral(text); }

TServerAct Good(double offset, double delay) { return {TServerAct::Good, offset, delay}; }
TServerAct Act(TServerAct::TKind kind, const char* code = "RATE") { return {kind, 0, 0.010, code}; }

class SynchroniseTest : public ::testing::Test {
 protected:
  TSyncResult Run(const std::string& servers, int samples, bool set = true) {
    TSyncJob job;
    job.Servers = servers;
    job.Port = 123;
    job.TimeoutMs = 500;
    job.MaxSamples = samples;
    job.SetClock = set;
    return synchroniser_.Synchronise(job);
  }

  VirtualWorld world_;
  TDirectLimits limits_;
  TDirectServerSync setter_ {world_, world_, world_, [this](int ms) { world_.Advance(ms / 1000.0); }, {}};
  TKissMemory kisses_;
  TSynchroniser synchroniser_ {setter_, kisses_, [this] { return world_.MonotonicMilliseconds(); }};
};

TEST_F(SynchroniseTest, EstimatesFromSamplesTakenTwoSecondsApartAndSetsOnTheMillisecond) {
  world_.Names["time.example"] = {V4(0x0A000001)};
  // The server is 1 s ahead over a path of 4 ms whose way back is busy: a
  // sample with r ms more on the way back reads 1 s - r/2 ms, round trip 4 + r ms.
  world_.Script["10.0.0.1"] = {Good(0.987, 0.030), Good(0.998, 0.008), Good(0.977, 0.050), Good(0.992, 0.020)};

  const TSyncResult r = Run("time.example", 4);

  ASSERT_EQ(r.Outcome, TSyncOutcome::Set) << DescribeResult(r);
  EXPECT_EQ(r.Samples, 4);
  // Within half the path's own round trip (what no client can see), and
  // never further off than the least round trip alone would be.
  EXPECT_NEAR(r.OffsetSeconds, 1.000, 0.002 + 1e-5);
  EXPECT_NEAR(r.DelaySeconds, 0.008, 2e-6);
  EXPECT_EQ(r.Server, "time.example");
  EXPECT_EQ(r.Address, "10.0.0.1");
  ASSERT_EQ(world_.Sent.size(), 4u);
  for (size_t i = 1; i < world_.Sent.size(); ++i) {
    EXPECT_GE(world_.Sent[i].AtSeconds - world_.Sent[i - 1].AtSeconds, 2.0 - 1e-9) << i;
    EXPECT_LT(world_.Sent[i].AtSeconds - world_.Sent[i - 1].AtSeconds, 2.1) << i;  // no needless wait either
  }
  // Set to the clock's time at the set plus the offset, not to a time
  // computed when a sample came in, seconds before; on a whole millisecond,
  // so the whole-millisecond set applies the offset to well under 0.1 ms.
  ASSERT_EQ(world_.TimesSet.size(), 2u);  // the twice-set
  ASSERT_EQ(world_.SetAtTicks.size(), 2u);
  const double set_error =
      (world_.TimesSet[0] - UtcTicksToLocalTime(world_.SetAtTicks[0], world_)) * kSecondsPerDay - r.OffsetSeconds;
  EXPECT_LT(std::fabs(set_error), 0.0001) << set_error;
  // The result says what the clock read and what it was set to.
  EXPECT_NEAR((r.ClockAfter - world_.TimesSet[0]) * kSecondsPerDay, 0.0, 1e-6);
  EXPECT_NEAR((r.ClockAfter - r.ClockBefore) * kSecondsPerDay, r.OffsetSeconds, 1e-6);
}

// Whatever the offset's fraction of a millisecond and the clock's, the set
// falls on the instant the corrected time is a whole millisecond: the value
// set is the corrected time at the set to well under 0.1 ms (a set made at
// once would be off by up to half a millisecond), after a wait of at most one.
TEST(ClockStepper, SetsOnTheWholeMillisecondOfTheCorrectedTime) {
  const double offsets[] = {0.5004567, -0.0002999, 3.1415926535, -120.0009999, 0.0000001};
  const double clock_phases[] = {0.0, 0.00012345, 0.00099999};
  for (const double offset : offsets) {
    for (const double phase : clock_phases) {
      VirtualWorld world;
      world.Advance(phase);
      const double before = world.ElapsedSeconds();
      TClockStepper stepper(world, world);
      const TClockStep step = stepper.Step(stepper.Now(), offset);
      ASSERT_TRUE(step.Set);
      ASSERT_EQ(world.SetAtTicks.size(), 2u);
      const double error =
          (world.TimesSet[0] - UtcTicksToLocalTime(world.SetAtTicks[0], world)) * kSecondsPerDay - offset;
      EXPECT_LT(std::fabs(error), 0.0001) << offset << " " << phase;
      EXPECT_LE(world.ElapsedSeconds() - before, 0.001) << offset << " " << phase;
      EXPECT_NEAR((step.After - step.Before) * kSecondsPerDay, offset, 1e-6) << offset << " " << phase;
    }
  }
}

TEST_F(SynchroniseTest, StopsOnlyOnceTheSamplesPinTheOffsetFinerThanTheSet) {
  struct TCase {
    const char* Name;
    std::deque<TServerAct> Acts;
    int MaxSamples;
    size_t Sent;
  };
  const TCase cases[] = {
      {"first round trip within the resolution", {Good(0.5, 0.00005)}, 4, 1},
      // Each of 1 ms, but they overlap in 40 us.
      {"two samples pin it together", {Good(0.49952, 0.001), Good(0.50048, 0.001)}, 4, 2},
      {"a 1 ms round trip alone is not enough", {Good(0.5, 0.001)}, 4, 4},
      {"never pinned", {Good(0.5, 0.040)}, kMaxSamples, static_cast<size_t>(kMaxSamples)},
      {"one allowed (15 s interval)", {Good(0.5, 0.040)}, SamplesForPeriod(15000), 1},
      {"two allowed (30 s interval)", {Good(0.5, 0.040)}, SamplesForPeriod(30000), 2},
  };
  for (const TCase& c : cases) {
    VirtualWorld world;
    world.Script["10.0.0.1"] = c.Acts;
    TDirectServerSync setter(world, world, world, [&](int ms) { world.Advance(ms / 1000.0); });
    TKissMemory kisses;
    TSynchroniser synchroniser(setter, kisses, [&] { return world.MonotonicMilliseconds(); });
    const TSyncResult r = synchroniser.Synchronise({"10.0.0.1", 123, 500, c.MaxSamples, true});
    EXPECT_EQ(r.Outcome, TSyncOutcome::Set) << c.Name;
    EXPECT_EQ(world.Sent.size(), c.Sent) << c.Name;
    EXPECT_EQ(r.Samples, static_cast<int>(c.Sent)) << c.Name;
  }
}

TEST_F(SynchroniseTest, FailsOverPastSilentUnusableAndKissingServersToTheFirstGoodOne) {
  world_.Names["silent.example"] = {V4(0x0A000001)};
  world_.Names["leap.example"] = {V4(0x0A000002)};
  world_.Names["kiss.example"] = {V4(0x0A000003)};
  world_.Names["good.example"] = {V4(0x0A000004)};
  world_.Names["spare.example"] = {V4(0x0A000005)};
  world_.Script["10.0.0.1"] = {Act(TServerAct::Silent)};
  world_.Script["10.0.0.2"] = {Act(TServerAct::LeapAlarm)};
  world_.Script["10.0.0.3"] = {Act(TServerAct::Kiss, "RATE")};
  world_.Script["10.0.0.4"] = {Good(-2.5, 0.001)};
  world_.Script["10.0.0.5"] = {Good(9.0, 0.001)};

  const TSyncResult r = Run("silent.example; leap.example kiss.example;good.example spare.example", 1);

  ASSERT_EQ(r.Outcome, TSyncOutcome::Set) << DescribeResult(r);
  EXPECT_EQ(r.Server, "good.example");
  EXPECT_EQ(r.ServersTried, 4);
  EXPECT_NEAR(r.OffsetSeconds, -2.5, 2e-6);
  ASSERT_EQ(world_.Sent.size(), 4u);  // the spare was never asked
  EXPECT_TRUE(kisses_.IsHeldBack("kiss.example", world_.MonotonicMilliseconds()));

  // The next attempt leaves the kissing server alone until its hold ends.
  world_.Sent.clear();
  Run("kiss.example good.example", 1);
  ASSERT_EQ(world_.Sent.size(), 1u);
  EXPECT_EQ(world_.Sent[0].Address, "10.0.0.4");
  world_.Advance(kFirstRateHoldMs / 1000.0);
  world_.Sent.clear();
  world_.Script["10.0.0.3"] = {Good(0, 0.001)};
  EXPECT_EQ(Run("kiss.example good.example", 1).Server, "kiss.example");
}

TEST_F(SynchroniseTest, EachFailureSaysWhy) {
  world_.Names["silent.example"] = {V4(0x0A000001)};
  world_.Names["short.example"] = {V4(0x0A000002)};
  world_.Names["leap.example"] = {V4(0x0A000003)};
  world_.Names["deny.example"] = {V4(0x0A000004)};
  world_.Script["10.0.0.1"] = {Act(TServerAct::Silent)};
  world_.Script["10.0.0.2"] = {Act(TServerAct::Short)};
  world_.Script["10.0.0.3"] = {Act(TServerAct::LeapAlarm)};
  world_.Script["10.0.0.4"] = {Act(TServerAct::Kiss, "DENY")};

  EXPECT_EQ(Run("silent.example", 4).Outcome, TSyncOutcome::NoReply);
  EXPECT_EQ(world_.Sent.size(), 1u);  // a silent first sample ends the server's turn

  const TSyncResult short_reply = Run("short.example", 4);
  EXPECT_EQ(short_reply.Outcome, TSyncOutcome::UnusableReply);
  EXPECT_NE(DescribeResult(short_reply).find("short reply: fewer than 48 bytes"), std::string::npos) << DescribeResult(short_reply);

  const TSyncResult leap = Run("leap.example", 4);
  EXPECT_EQ(leap.Outcome, TSyncOutcome::UnusableReply);
  EXPECT_EQ(leap.Verdict, TReplyVerdict::LeapAlarm);

  const TSyncResult deny = Run("deny.example", 4);
  EXPECT_EQ(deny.Outcome, TSyncOutcome::KissOfDeath);
  EXPECT_EQ(deny.KissCode, "DENY");
  EXPECT_EQ(DescribeResult(deny), "deny.example (10.0.0.4): kiss-o'-death DENY");
  // Held back for the rest of the run: nothing left to ask.
  const TSyncResult again = Run("deny.example", 4);
  EXPECT_EQ(again.Outcome, TSyncOutcome::NoServer);
  EXPECT_EQ(again.ServersTried, 0);

  const TSyncResult unknown = Run("nowhere.example", 4);
  EXPECT_EQ(unknown.Outcome, TSyncOutcome::NetworkError);
  EXPECT_NE(unknown.ErrorText.find("nowhere.example"), std::string::npos);

  EXPECT_EQ(Run("  ;  ", 4).Outcome, TSyncOutcome::NoServer);
  EXPECT_TRUE(world_.TimesSet.empty());
}

TEST_F(SynchroniseTest, AUsableReplyThatCannotSetTheClockEndsTheListAndAQuerySetsNothing) {
  world_.Names["a.example"] = {V4(0x0A000001)};
  world_.Names["b.example"] = {V4(0x0A000002)};
  world_.Script["10.0.0.1"] = {Good(3.0, 0.001)};
  world_.Script["10.0.0.2"] = {Good(3.0, 0.001)};

  world_.PrivilegeEnables = false;
  const TSyncResult not_set = Run("a.example b.example", 1);
  EXPECT_EQ(not_set.Outcome, TSyncOutcome::ClockNotSet);
  EXPECT_NEAR(not_set.OffsetSeconds, 3.0, 2e-6);
  EXPECT_EQ(not_set.ClockBefore, 0);
  EXPECT_EQ(not_set.ClockAfter, 0);
  EXPECT_EQ(world_.Sent.size(), 1u);

  world_.PrivilegeEnables = true;
  const TSyncResult measured = Run("a.example", 1, /*set=*/false);
  EXPECT_EQ(measured.Outcome, TSyncOutcome::Measured);
  EXPECT_NE(measured.ServerTime, 0);
  EXPECT_TRUE(world_.TimesSet.empty());
}

TEST_F(SynchroniseTest, TriesEveryAddressOfANameInTurnBothFamilies) {
  world_.Names["dual.example"] = {V6("2001:db8::1"), V4(0x0A000001), V6("2001:db8::2")};
  world_.Script["10.0.0.1"] = {Good(0.25, 0.001)};

  const TSyncResult r = Run("dual.example", 1);

  ASSERT_EQ(r.Outcome, TSyncOutcome::Set) << DescribeResult(r);
  EXPECT_EQ(r.Address, "10.0.0.1");
  ASSERT_EQ(world_.Sent.size(), 2u);
  EXPECT_EQ(world_.Sent[0].Address, "2001:db8::1");
  EXPECT_EQ(world_.Sent[1].Address, "10.0.0.1");
}

TEST_F(SynchroniseTest, IPv6LiteralsWorkBracketedOrNot) {
  world_.Script["::1"] = {Good(0.125, 0.001)};
  for (const char* server : {"::1", "[::1]"}) {
    const TSyncResult r = Run(server, 1);
    EXPECT_EQ(r.Outcome, TSyncOutcome::Set) << server;
    EXPECT_EQ(r.Address, "::1") << server;
    EXPECT_EQ(r.Server, server);
  }
}

TEST(DirectClockSetterLimits, RefusedAddressesAndTooLargeCorrections) {
  VirtualWorld world;
  world.Names["both.example"] = {V4(0x7F000001), V4(0x0A000001)};
  world.Names["local.example"] = {V4(0x7F000001)};
  world.Script["10.0.0.1"] = {Good(100.0, 0.001)};
  world.Script["127.0.0.1"] = {Good(0, 0.001)};
  TDirectLimits limits;
  limits.RefuseAddress = [](const platform::TIpAddress& a) { return a.IPv4() >> 24 == 127; };
  limits.MaxCorrectionSeconds = 60;
  TDirectServerSync setter(world, world, world, [&](int ms) { world.Advance(ms / 1000.0); }, limits);

  const TSyncResult local = setter.Synchronise({"local.example", 123, 500, 1, true});
  EXPECT_EQ(local.Outcome, TSyncOutcome::AddressRefused);
  EXPECT_TRUE(world.Sent.empty());

  const TSyncResult far = setter.Synchronise({"both.example", 123, 500, 1, true});
  EXPECT_EQ(far.Outcome, TSyncOutcome::CorrectionRefused);
  EXPECT_NEAR(far.OffsetSeconds, 100.0, 2e-6);
  ASSERT_EQ(world.Sent.size(), 1u);
  EXPECT_EQ(world.Sent[0].Address, "10.0.0.1");  // the refused address was skipped, not sent to
  EXPECT_TRUE(world.TimesSet.empty());
}

// A clock before the build time passes a bound that lets it (a program
// setting its own clock): one server sets it however far, and the day's
// budget neither refuses that step nor counts it. Without the lift (the
// service) the bound holds there too.
TEST(DirectClockSetterLimits, AClockBeforeTheFloorMayPassTheBoundWhenTheLimitsSaySo) {
  constexpr double kDay = 86400.0;
  for (const bool lifts : {true, false}) {
    SCOPED_TRACE(lifts);
    VirtualWorld world;
    world.Script["10.0.0.1"] = {Good(400 * kDay, 0.001)};
    TProcessStepBudget budget(100, [] { return uint64_t {0}; });
    TDirectLimits limits;
    limits.MaxCorrectionSeconds = 100;
    limits.StepBudget = &budget;
    limits.FloorLiftsBound = lifts;
    limits.Steps.ClockFloor = world.ReadPreciseUtc() + static_cast<platform::TUtcTicks>(kDay * 1e7);
    TDirectServerSync setter(world, world, world, [&](int ms) { world.Advance(ms / 1000.0); }, limits);
    const TSyncResult r = setter.Synchronise({"10.0.0.1", 123, 500, 1, true});
    EXPECT_EQ(r.Outcome, lifts ? TSyncOutcome::Set : TSyncOutcome::CorrectionRefused) << DescribeResult(r);
    EXPECT_FALSE(r.Unconfirmed);
    EXPECT_TRUE(budget.Allows(100.0)) << "the whole budget is left";
  }
}

// A process's steps over a day: their sizes, either sign, add up to the
// bound at most (to the millisecond); a step leaves the sum a day after it.
TEST(ProcessStepBudget, TheStepsOfADayStayWithinTheBound) {
  uint64_t now_ms = 0;
  TProcessStepBudget budget(100, [&] { return now_ms; });
  EXPECT_TRUE(budget.Allows(100.0));
  EXPECT_FALSE(budget.Allows(-100.001));
  EXPECT_FALSE(budget.Allows(std::nan("")));
  budget.Spend(-60.0);
  now_ms = 3600 * 1000;
  EXPECT_TRUE(budget.Allows(40.0));
  EXPECT_FALSE(budget.Allows(40.001));
  budget.Spend(40.0);
  EXPECT_FALSE(budget.Allows(0.001));
  now_ms = kProcessStepWindowMs - 1;
  EXPECT_FALSE(budget.Allows(0.001));
  now_ms = kProcessStepWindowMs;  // the first step's day is over
  EXPECT_TRUE(budget.Allows(60.0));
  EXPECT_FALSE(budget.Allows(60.001));
  EXPECT_TRUE(TProcessStepBudget(0, [] { return uint64_t {0}; }).Allows(1e9)) << "0: no bound";
}

}  // namespace
}  // namespace horalink::sync

namespace horalink::sync {
namespace {

using testing::TServerAct;
using testing::VirtualWorld;

constexpr double kHour = 3600.0;

// A large correction needs a second source within a second: another entry
// of the list whose reply comes from another address. A name's addresses
// are one source, however many (a dual-stack host, a DNS answer of one
// party's two addresses); so are one name written twice and two names of one
// address. A small correction, or a query, needs none.
TEST(LargeStepAgreement, ASecondSourceMustAgreeWithinASecond) {
  struct TCase {
    const char* Name;
    const char* Servers;
    std::map<std::string, std::vector<platform::TIpAddress>> Names;
    std::map<std::string, std::deque<TServerAct>> Script;
    TSyncOutcome Outcome;
    double Offset;
    const char* Address;
  };
  const auto a1 = platform::IPv4Address(0x0A000001);
  const auto a2 = platform::IPv4Address(0x0A000002);
  const auto v6 = *platform::ParseAddressLiteral("2001:db8::1");
  const auto mapped = *platform::ParseAddressLiteral("::ffff:10.0.0.1");
  const auto good = [](double offset) { return std::deque<TServerAct> {{TServerAct::Good, offset, 0.001}}; };
  const TCase cases[] = {
      {"small, one server", "a.example", {{"a.example", {a1}}}, {{"10.0.0.1", good(599.0)}}, TSyncOutcome::Set,
       599.0, "10.0.0.1"},
      {"large, one address only", "a.example", {{"a.example", {a1}}}, {{"10.0.0.1", good(kHour)}},
       TSyncOutcome::CorrectionRefused, kHour, "10.0.0.1"},
      {"two servers agree", "a.example b.example", {{"a.example", {a1}}, {"b.example", {a2}}},
       {{"10.0.0.1", good(kHour)}, {"10.0.0.2", good(kHour + 0.9)}}, TSyncOutcome::Set, kHour + 0.9, "10.0.0.2"},
      {"two servers disagree", "a.example b.example", {{"a.example", {a1}}, {"b.example", {a2}}},
       {{"10.0.0.1", good(kHour)}, {"10.0.0.2", good(kHour + 1.1)}}, TSyncOutcome::CorrectionRefused, kHour,
       "10.0.0.1"},
      {"the first lies, the second is small", "a.example b.example", {{"a.example", {a1}}, {"b.example", {a2}}},
       {{"10.0.0.1", good(-kHour)}, {"10.0.0.2", good(0.25)}}, TSyncOutcome::Set, 0.25, "10.0.0.2"},
      {"a name's two addresses that agree do not confirm each other", "pool.example",
       {{"pool.example", {a1, a2}}}, {{"10.0.0.1", good(-kHour)}, {"10.0.0.2", good(-kHour - 0.5)}},
       TSyncOutcome::CorrectionRefused, -kHour, "10.0.0.1"},
      {"a pool name with two addresses that disagree", "pool.example", {{"pool.example", {a1, a2}}},
       {{"10.0.0.1", good(-kHour)}, {"10.0.0.2", good(-kHour + 5)}}, TSyncOutcome::CorrectionRefused, -kHour,
       "10.0.0.1"},
      {"a dual-stack name does not confirm itself", "dual.example", {{"dual.example", {v6, a1}}},
       {{"2001:db8::1", good(kHour)}, {"10.0.0.1", good(kHour)}}, TSyncOutcome::CorrectionRefused, kHour,
       "2001:db8::1"},
      {"a name's second address is not asked once the first measured", "pool.example",
       {{"pool.example", {a1, a2}}}, {{"10.0.0.1", good(-kHour)}, {"10.0.0.2", good(0.5)}},
       TSyncOutcome::CorrectionRefused, -kHour, "10.0.0.1"},
      {"one name written twice is one entry", "pool.example POOL.Example.",
       {{"pool.example", {a1}}, {"POOL.Example.", {a2}}}, {{"10.0.0.1", good(kHour)}, {"10.0.0.2", good(kHour)}},
       TSyncOutcome::CorrectionRefused, kHour, "10.0.0.1"},
      {"two names of one address are one source", "a.example alias.example",
       {{"a.example", {a1}}, {"alias.example", {a1}}}, {{"10.0.0.1", good(kHour)}},
       TSyncOutcome::CorrectionRefused, kHour, "10.0.0.1"},
      {"an IPv4-mapped address is the IPv4 address", "a.example mapped.example",
       {{"a.example", {a1}}, {"mapped.example", {mapped}}},
       {{"10.0.0.1", good(kHour)}, {"::ffff:10.0.0.1", good(kHour)}}, TSyncOutcome::CorrectionRefused, kHour,
       "10.0.0.1"},
      {"an address written as such is another entry", "pool.example 10.0.0.2", {{"pool.example", {a1}}},
       {{"10.0.0.1", good(kHour)}, {"10.0.0.2", good(kHour)}}, TSyncOutcome::Set, kHour, "10.0.0.2"},
      {"refused first, then silence: the refusal is the answer", "a.example b.example",
       {{"a.example", {a1}}, {"b.example", {a2}}}, {{"10.0.0.1", good(kHour)}}, TSyncOutcome::CorrectionRefused,
       kHour, "10.0.0.1"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    VirtualWorld world;
    world.Names = c.Names;
    world.Script = c.Script;
    TDirectServerSync setter(world, world, world, [&](int ms) { world.Advance(ms / 1000.0); });
    TKissMemory kisses;
    TSynchroniser synchroniser(setter, kisses, [&] { return world.MonotonicMilliseconds(); });
    const TSyncResult r = synchroniser.Synchronise({c.Servers, 123, 500, 1, true});
    EXPECT_EQ(r.Outcome, c.Outcome) << DescribeResult(r);
    EXPECT_NEAR(r.OffsetSeconds, c.Offset, 1e-3);
    EXPECT_EQ(r.Address, c.Address);
    EXPECT_EQ(world.TimesSet.empty(), c.Outcome != TSyncOutcome::Set);
    if (c.Outcome == TSyncOutcome::CorrectionRefused) {
      EXPECT_TRUE(r.Unconfirmed);
      EXPECT_NE(DescribeResult(r).find("needs a second server to agree; offset "), std::string::npos)
          << DescribeResult(r);
    }
    // A query measures whatever the offset, from the first server.
    VirtualWorld again;
    again.Names = c.Names;
    again.Script = c.Script;
    TDirectServerSync query(again, again, again, [&](int ms) { again.Advance(ms / 1000.0); });
    TSynchroniser asker(query, kisses, [&] { return again.MonotonicMilliseconds(); });
    EXPECT_EQ(asker.Synchronise({c.Servers, 123, 500, 1, false}).Outcome, TSyncOutcome::Measured);
  }
}

// The threshold: 600 s by default, 0 lifts it; the absolute bound still holds.
TEST(LargeStepAgreement, TheThresholdAndItsLifting) {
  for (const auto& [max_unconfirmed, offset, outcome] :
       {std::tuple {600u, 600.0, TSyncOutcome::Set}, std::tuple {600u, 600.002, TSyncOutcome::CorrectionRefused},
        std::tuple {60u, 61.0, TSyncOutcome::CorrectionRefused}, std::tuple {0u, 1e6, TSyncOutcome::Set}}) {
    VirtualWorld world;
    world.Script["10.0.0.1"] = {{TServerAct::Good, offset, 0.001}};
    TDirectLimits limits;
    limits.Steps.MaxUnconfirmedSeconds = max_unconfirmed;
    TDirectServerSync setter(world, world, world, [&](int ms) { world.Advance(ms / 1000.0); }, limits);
    EXPECT_EQ(setter.Synchronise({"10.0.0.1", 123, 500, 1, true}).Outcome, outcome) << offset;
  }
}

// No reply sent before the build time is usable; a clock that reads before
// it (a dead battery) is certainly wrong, and one server after it may set it.
TEST(LargeStepAgreement, TheBuildTimeFloor) {
  constexpr double kDay = 86400.0;
  struct TCase {
    const char* Name;
    double FloorFromNowDays;  // the floor relative to the local clock
    std::vector<double> Offsets;  // a server each, in the list's order
    TSyncOutcome Outcome;
    TReplyVerdict Verdict;
  };
  const TCase cases[] = {
      {"clock before the floor: one server after it sets", 1.0, {2 * kDay}, TSyncOutcome::Set, TReplyVerdict::Usable},
      {"clock before the floor: a server still before it is unusable", 1.0, {0.5 * kDay},
       TSyncOutcome::UnusableReply, TReplyVerdict::BeforeFloor},
      {"clock after the floor: a reply of the year 2000 is unusable", -1.0, {-26 * 365 * kDay},
       TSyncOutcome::UnusableReply, TReplyVerdict::BeforeFloor},
      {"two servers agreeing on 2000 are unusable too", -1.0, {-26 * 365 * kDay, -26 * 365 * kDay},
       TSyncOutcome::UnusableReply, TReplyVerdict::BeforeFloor},
      {"clock after the floor: a large step still needs agreement", -1.0, {2 * kDay},
       TSyncOutcome::CorrectionRefused, TReplyVerdict::Usable},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    VirtualWorld world;
    std::string servers;
    for (size_t i = 0; i < c.Offsets.size(); ++i) {
      const std::string address = "10.0.0." + std::to_string(i + 1);
      world.Script[address] = {{TServerAct::Good, c.Offsets[i], 0.001}};
      servers += address + " ";
    }
    TDirectLimits limits;
    limits.Steps.ClockFloor =
        world.ReadPreciseUtc() + static_cast<platform::TUtcTicks>(c.FloorFromNowDays * kDay * 1e7);
    TDirectServerSync setter(world, world, world, [&](int ms) { world.Advance(ms / 1000.0); }, limits);
    TKissMemory kisses;
    TSynchroniser synchroniser(setter, kisses, [&] { return world.MonotonicMilliseconds(); });
    const TSyncResult r = synchroniser.Synchronise({servers, 123, 500, 1, true});
    EXPECT_EQ(r.Outcome, c.Outcome) << DescribeResult(r);
    if (c.Outcome == TSyncOutcome::UnusableReply) {
      EXPECT_EQ(r.Verdict, c.Verdict);
    }
    EXPECT_EQ(world.TimesSet.empty(), c.Outcome != TSyncOutcome::Set);
  }
}

}  // namespace
}  // namespace horalink::sync
