// A program's synchronisation: who sets the clock, and the service's answers
// coming back as results, kisses remembered across attempts.
#include <gtest/gtest.h>

#include "support/fake_services.h"
#include "time_service_link/program_sync.h"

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

}  // namespace
}  // namespace horalink::time_service_link
