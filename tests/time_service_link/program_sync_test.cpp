// A program's synchronisation: who sets the clock, and the service's answers
// coming back as results, kisses remembered across attempts.
#include <gtest/gtest.h>

#include "support/fake_services.h"
#include "time_service_link/program_sync.h"
#include "time_service_link/time_service_protocol.h"
#include "virtual_world.h"

namespace horalink::time_service_link {
namespace {

// The sync layer's results and jobs, which the link carries.
using namespace horalink::sync;

TSyncJob Job(const std::string& servers) { return {servers, 123, 500, 1, true}; }

TEST(ProgramSync, TheServiceSetsTheClockWhenThisProcessMayNotOrAlwaysWhenAsked) {
  struct TCase {
    const char* Name;
    bool NtFamily, CanEnable, Installed, Always;
    bool UsesService;
  };
  const TCase cases[] = {
      {"no right, service installed", true, false, true, false, true},
      {"no right, no service", true, false, false, false, false},
      {"the right, service installed", true, true, true, false, false},
      {"the right, service installed, always", true, true, true, true, true},
      {"always, no service", true, true, false, true, false},
      {"not the NT family", false, false, true, true, false},
  };
  for (const TCase& c : cases) {
    testing::FakeServices fakes;
    fakes.Clock.NtFamily = c.NtFamily;
    fakes.Clock.PrivilegeCanBeEnabled = c.CanEnable;
    fakes.TimeService.Installed = c.Installed;
    TProgramSync sync(fakes.Bundle(), c.Always, [](int) {});
    EXPECT_EQ(sync.UsesTimeService(), c.UsesService) << c.Name;
  }
}

TEST(ProgramSync, TheServicesAnswersComeBackAsResultsAndItsKissesAreRemembered) {
  testing::FakeServices fakes;
  fakes.Clock.PrivilegeCanBeEnabled = false;
  fakes.TimeService.Installed = true;
  fakes.TimeService.RepliesForHost["kiss.example"] = "REFUSED kiss-o-death DENY\n";
  fakes.TimeService.RepliesForHost["far.example"] = "REFUSED too-far 200000.250000\n";
  fakes.TimeService.RepliesForHost["listless.example"] = "REFUSED not-allowed\n";
  fakes.TimeService.RepliesForHost["good.example"] = "OK 0.012345678 0.004000000 2001:db8::7 3\n";
  TProgramSync sync(fakes.Bundle(), /*always_use_service=*/true, [](int) {});

  const TSyncResult first = sync.Synchronise(Job("kiss.example listless.example good.example"));
  ASSERT_EQ(first.Outcome, TSyncOutcome::Set) << DescribeResult(first);
  EXPECT_EQ(first.Server, "good.example");
  EXPECT_EQ(first.Address, "2001:db8::7");
  EXPECT_EQ(first.Samples, 3);
  EXPECT_NEAR(first.OffsetSeconds, 0.012345678, 1e-9);
  EXPECT_NEAR(first.DelaySeconds, 0.004, 1e-9);
  EXPECT_EQ(first.ServersTried, 3);

  // DENY: the server is not asked again while the program runs.
  fakes.TimeService.Requests.clear();
  sync.Synchronise(Job("kiss.example good.example"));
  ASSERT_EQ(fakes.TimeService.Requests.size(), 1u);
  EXPECT_EQ(fakes.TimeService.Requests[0].Host, "good.example");

  // A server days off is refused and the next one asked: it may be the
  // first server that is wrong.
  const TSyncResult far = sync.Synchronise(Job("far.example"));
  EXPECT_EQ(far.Outcome, TSyncOutcome::RefusedByService);
  EXPECT_EQ(far.RefusalWord, "too-far");
  EXPECT_NEAR(far.OffsetSeconds, 200000.25, 1e-6);
  EXPECT_EQ(sync.Synchronise(Job("far.example good.example")).Server, "good.example");

  const TSyncResult refused = sync.Synchronise(Job("listless.example"));
  EXPECT_EQ(refused.Outcome, TSyncOutcome::RefusedByService);
  EXPECT_EQ(refused.RefusalWord, "not-allowed");
  EXPECT_TRUE(fakes.Clock.TimesSet.empty());  // only the service sets the clock here
}

// A program that sets its own clock, on a virtual world: its clock, its
// right to set it and its network are the world's, the rest the fakes'.
class OwnClockTest : public ::testing::Test {
 protected:
  static constexpr double kHour = 3600.0;

  OwnClockTest() {
    world_.Names["a.example"] = {platform::IPv4Address(0x0A000001)};
    world_.Names["b.example"] = {platform::IPv4Address(0x0A000002)};
  }

  // Both servers a and b measure offset_seconds, and a dual-stack name
  // measures it on both its addresses.
  void BothAhead(double offset_seconds) {
    for (const char* address : {"10.0.0.1", "10.0.0.2", "2001:db8::1"}) {
      world_.Script[address] = {{testing::TServerAct::Good, offset_seconds, 0.001}};
    }
  }

  testing::FakeServices fakes_;
  testing::VirtualWorld world_;
  TProgramSync sync_ {platform::TServices {world_, world_, world_, fakes_.Files, fakes_.Process,
                                           [this] { return fakes_.Registry.CreateRegistry(); }, fakes_.Shell,
                                           fakes_.Formats, fakes_.Windows, fakes_.TimeService, fakes_.Folders,
                                           fakes_.Instances, fakes_.WindowsTime, fakes_.ClockFloor},
                      /*always_use_service=*/false, [this](int ms) { world_.Advance(ms / 1000.0); }};
};

// Two servers that agree still step; one name's two addresses never
// confirm each other; none steps beyond the service's default bound.
TEST_F(OwnClockTest, ALargeStepNeedsAnotherEntryAndStaysWithinTheBound) {
  ASSERT_FALSE(sync_.UsesTimeService());
  const double bound = static_cast<double>(kDefaultMaxCorrectionSeconds);

  BothAhead(kHour);
  world_.Names["dual.example"] = {*platform::ParseAddressLiteral("2001:db8::1"), platform::IPv4Address(0x0A000001)};
  const TSyncResult dual = sync_.Synchronise(Job("dual.example"));
  EXPECT_EQ(dual.Outcome, TSyncOutcome::CorrectionRefused) << DescribeResult(dual);
  EXPECT_TRUE(dual.Unconfirmed);
  EXPECT_TRUE(world_.TimesSet.empty());
  EXPECT_EQ(sync_.Synchronise(Job("a.example b.example")).Outcome, TSyncOutcome::Set);

  world_.TimesSet.clear();
  BothAhead(bound + 1);
  const TSyncResult far = sync_.Synchronise(Job("a.example b.example"));
  EXPECT_EQ(far.Outcome, TSyncOutcome::CorrectionRefused) << DescribeResult(far);
  EXPECT_FALSE(far.Unconfirmed);
  EXPECT_NEAR(far.OffsetSeconds, bound + 1, 1e-3);
  EXPECT_TRUE(world_.TimesSet.empty());
}

// The steps this process makes add up to the bound at most over a day,
// however each one is confirmed; a day after a step it no longer counts.
TEST_F(OwnClockTest, ItsStepsOverADayStayWithinTheBound) {
  const double bound = static_cast<double>(kDefaultMaxCorrectionSeconds);
  BothAhead(-bound * 0.75);
  EXPECT_EQ(sync_.Synchronise(Job("a.example b.example")).Outcome, TSyncOutcome::Set);
  const TSyncResult second = sync_.Synchronise(Job("a.example b.example"));
  EXPECT_EQ(second.Outcome, TSyncOutcome::StepBudgetRefused) << DescribeResult(second);
  BothAhead(bound * 0.25 - 5.0);  // what is left, a sync's few seconds aside
  EXPECT_EQ(sync_.Synchronise(Job("a.example b.example")).Outcome, TSyncOutcome::Set);
  BothAhead(30.0);
  EXPECT_EQ(sync_.Synchronise(Job("a.example")).Outcome, TSyncOutcome::StepBudgetRefused);
  EXPECT_EQ(world_.TimesSet.size(), 4u);  // two steps, each set twice

  world_.Advance(24 * kHour);
  EXPECT_EQ(sync_.Synchronise(Job("a.example")).Outcome, TSyncOutcome::Set);
}

}  // namespace
}  // namespace horalink::time_service_link
