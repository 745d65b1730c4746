// The service's caps on a synchronisation it makes for a caller, and its rules for large corrections.
#include <gtest/gtest.h>

#include <deque>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "time_service_link/time_service_deadline.h"
#include "time_service_link/time_service_protocol.h"
#include "time_service_link/time_service_reply_mapping.h"
#include "fake_monotonic_clock.h"
#include "time_service/direct_exchanger.h"
#include "virtual_world.h"

namespace horalink::time_service {
namespace {

// The caller's timeout is the wait for each reply between the service's
// floor and its cap: a timeout of a millisecond cannot make a server that
// answers in half a second look silent. 0 or less waits the default second.
TEST(DirectExchanger, TheWaitForEachReplyIsCappedAndFloored) {
  static_assert(time_service_link::kServiceMaxReplyWaitMs == 5000 && time_service_link::kServiceMinReplyWaitMs == 500 &&
                time_service_link::kDefaultExchangeWaitMs == 1000);
  const std::pair<int, int> cases[] = {
      {1, 500},     {250, 500},   {499, 500},   {500, 500},         {501, 501}, {4999, 4999},
      {5000, 5000}, {5001, 5000}, {2147483647, 5000}, {0, 1000}, {-1, 1000},
  };
  for (const auto& [asked, waited] : cases) EXPECT_EQ(ServiceReplyWaitMs(asked), waited) << asked;
}

}  // namespace
}  // namespace horalink::time_service

namespace horalink::time_service {
namespace {

using testing::TServerAct;
using testing::VirtualWorld;

constexpr double kHour = 3600.0;

std::deque<TServerAct> Good(double offset) { return {{TServerAct::Good, offset, 0.001}}; }

// The service's exchanger on a virtual world as the service builds it: names
// through the bounded lookup, a budget of its own (never reached here).
struct TExchangerRig {
  TExchangerRig(VirtualWorld& world, platform::TUtcTicks floor)
      : lookup([&world](const std::string& host) { return world.Resolve(host); }, 1000, 4),
        exchanger(world, world, world, [&world](int ms) { world.Advance(ms / 1000.0); }, lookup, budget, floor) {}

  // The request as the handler makes it: resolved once, then exchanged.
  sync::TSyncResult Exchange(const sync::TServerJob& job, const TExchangeLimits& limits) {
    const TLookup found = exchanger.Resolve(job.Server);
    return exchanger.Exchange(job, found.Addresses, limits);
  }

  FakeMonotonicClock ticks {0};
  TStepBudget budget {ticks};
  TBoundedLookup lookup;
  TDirectExchanger exchanger;
};

// The request names one host; a large correction it measures is made when
// another entry of the machine's list agrees within a second. Those others
// only confirm.
TEST(DirectExchanger, ALargeCorrectionNeedsAnotherAllowedServerToAgree) {
  struct TCase {
    const char* Name;
    const char* Allowed;
    std::map<std::string, std::deque<TServerAct>> Script;
    sync::TSyncOutcome Outcome;
    double Offset;
    const char* Server;
    size_t Sent;
  };
  const TCase cases[] = {
      {"one address, nothing else allowed", "x.example", {{"10.0.0.1", Good(kHour)}},
       sync::TSyncOutcome::CorrectionRefused, kHour, "x.example", 1},
      {"another allowed server agrees", "x.example;*;w.example",
       {{"10.0.0.1", Good(kHour)}, {"10.0.0.9", Good(kHour - 0.3)}}, sync::TSyncOutcome::Set, kHour - 0.3,
       "w.example", 2},
      {"another allowed server disagrees", "x.example; w.example",
       {{"10.0.0.1", Good(kHour)}, {"10.0.0.9", Good(kHour + 5)}}, sync::TSyncOutcome::CorrectionRefused, kHour,
       "x.example", 2},
      // The other server's own small offset does not set the clock: it was
      // asked to confirm, and what the caller's server measured stands refused.
      {"another allowed server is small", "x.example;w.example",
       {{"10.0.0.1", Good(kHour)}, {"10.0.0.9", Good(0.1)}}, sync::TSyncOutcome::CorrectionRefused, kHour,
       "x.example", 2},
      {"at most two others are asked", "x.example;u.example;v.example;w.example",
       {{"10.0.0.1", Good(kHour)}, {"10.0.0.7", Good(0)}, {"10.0.0.8", Good(0)}, {"10.0.0.9", Good(kHour)}},
       sync::TSyncOutcome::CorrectionRefused, kHour, "x.example", 3},
      {"small: no one else is asked", "x.example;w.example", {{"10.0.0.1", Good(30)}, {"10.0.0.9", Good(30)}},
       sync::TSyncOutcome::Set, 30, "x.example", 1},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    VirtualWorld world;
    world.Names["x.example"] = {platform::IPv4Address(0x0A000001)};
    world.Names["u.example"] = {platform::IPv4Address(0x0A000007)};
    world.Names["v.example"] = {platform::IPv4Address(0x0A000008)};
    world.Names["w.example"] = {platform::IPv4Address(0x0A000009)};
    world.Script = c.Script;
    TExchangerRig exchanger(world, 0);
    TExchangeLimits limits;
    limits.ConfirmingServers = c.Allowed;
    const sync::TSyncResult r = exchanger.Exchange({"x.example", 123, 1000, 1, true}, limits);
    EXPECT_EQ(r.Outcome, c.Outcome) << sync::DescribeResult(r);
    EXPECT_NEAR(r.OffsetSeconds, c.Offset, 1e-3);
    EXPECT_EQ(r.Server, c.Server);
    EXPECT_EQ(world.Sent.size(), c.Sent);
    EXPECT_EQ(world.TimesSet.empty(), c.Outcome != sync::TSyncOutcome::Set);
    if (c.Outcome == sync::TSyncOutcome::CorrectionRefused) {
      EXPECT_EQ(time_service_link::FormatReply(time_service_link::ReplyForResult(r)).rfind("REFUSED too-far 3600.", 0), 0u);
    }
  }
}

// Whoever answers for the request's name is no second source for it: not
// the name's other addresses (a dual-stack host, a DNS answer with two
// addresses of one party), not its entry written otherwise or on another
// port, not another entry whose reply comes from the very address.
TEST(DirectExchanger, NothingOfTheRequestsOwnNameOrAddressConfirmsIt) {
  const auto ip = [](const char* text) { return *platform::ParseAddressLiteral(text); };
  struct TCase {
    const char* Name;
    std::map<std::string, std::vector<platform::TIpAddress>> Names;
    const char* Allowed;
    size_t Sent;
  };
  const TCase cases[] = {
      {"a dual-stack name", {{"x.example", {ip("2001:db8::1"), ip("10.0.0.1")}}}, "x.example", 1},
      {"a name with two addresses", {{"x.example", {ip("10.0.0.1"), ip("10.0.0.2")}}}, "x.example", 1},
      {"the name written otherwise, on another port",
       {{"x.example", {ip("10.0.0.1")}}, {"X.Example.", {ip("10.0.0.2")}}}, "x.example;X.Example.:124", 1},
      {"another entry answering from the same address on another port",
       {{"x.example", {ip("10.0.0.1")}}, {"w.example", {ip("10.0.0.1")}}}, "x.example;w.example:124", 2},
      {"another entry answering from the IPv4-mapped address",
       {{"x.example", {ip("10.0.0.1")}}, {"w.example", {ip("::ffff:10.0.0.1")}}}, "w.example", 2},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    VirtualWorld world;
    world.Names = c.Names;
    for (const char* address : {"10.0.0.1", "10.0.0.2", "2001:db8::1", "::ffff:10.0.0.1"}) {
      world.Script[address] = Good(kHour);
    }
    TExchangerRig exchanger(world, 0);
    TExchangeLimits limits;
    limits.ConfirmingServers = c.Allowed;
    const sync::TSyncResult r = exchanger.Exchange({"x.example", 123, 1000, 1, true}, limits);
    EXPECT_EQ(r.Outcome, sync::TSyncOutcome::CorrectionRefused) << sync::DescribeResult(r);
    EXPECT_TRUE(r.Unconfirmed);
    EXPECT_EQ(r.Server, "x.example");
    EXPECT_EQ(world.Sent.size(), c.Sent);
    EXPECT_TRUE(world.TimesSet.empty());
  }
}

// Confirmations end within the time callers allow for the exchange, however
// slow the other servers are.
TEST(DirectExchanger, ConfirmationsKeepToTheExchangesTime) {
  for (int samples = 1; samples <= sync::kMaxSamples; ++samples) {
    VirtualWorld world;
    world.Names["x.example"] = {platform::IPv4Address(0x0A000001)};
    world.Names["w.example"] = {platform::IPv4Address(0x0A000009), platform::IPv4Address(0x0A00000A)};
    world.Names["v.example"] = {platform::IPv4Address(0x0A000008)};
    world.Script["10.0.0.1"] = {{TServerAct::Good, kHour, 0.040}};  // never good enough to stop early
    TExchangerRig exchanger(world, 0);
    TExchangeLimits limits;
    limits.ConfirmingServers = "w.example;v.example";
    const sync::TSyncResult r = exchanger.Exchange({"x.example", 123, 5000, samples}, limits);
    EXPECT_EQ(r.Outcome, sync::TSyncOutcome::CorrectionRefused);
    EXPECT_LE(world.ElapsedSeconds() * 1000.0, time_service_link::TimeServiceExchangeMs(5000, samples) + 1) << samples;
    EXPECT_GT(world.Sent.size(), static_cast<size_t>(samples)) << "some confirmation was asked";
  }
}

// A clock before the build time is set by the one server; a reply before it never is.
TEST(DirectExchanger, TheBuildTimeFloor) {
  VirtualWorld world;
  world.Names["x.example"] = {platform::IPv4Address(0x0A000001)};
  world.Script["10.0.0.1"] = {{TServerAct::Good, 40 * 86400.0, 0.001}, {TServerAct::Good, -86400.0, 0.001}};
  const platform::TUtcTicks floor = world.ReadPreciseUtc() + 86400LL * platform::kTicksPerSecond;
  TExchangerRig exchanger(world, floor);
  TExchangeLimits limits;
  limits.MaxCorrectionSeconds = 0;
  EXPECT_EQ(exchanger.Exchange({"x.example", 123, 1000, 1}, limits).Outcome, sync::TSyncOutcome::Set);
  const sync::TSyncResult before = exchanger.Exchange({"x.example", 123, 1000, 1}, limits);
  EXPECT_EQ(before.Outcome, sync::TSyncOutcome::UnusableReply);
  EXPECT_EQ(time_service_link::FormatReply(time_service_link::ReplyForResult(before)), "REFUSED unusable-reply before-build-time\n");
}

// When this PC's own addresses cannot be read, every address is refused,
// with a detail of its own; allowed local servers need no such list.
TEST(DirectExchanger, OwnAddressesUnreadableRefusesEveryAddress) {
  VirtualWorld world;
  world.OwnAddresses.clear();
  world.Script["8.8.8.8"] = Good(0.5);
  TExchangerRig exchanger(world, 0);
  TExchangeLimits limits;
  const sync::TSyncResult refused = exchanger.Exchange({"8.8.8.8", 123, 1000, 1}, limits);
  EXPECT_EQ(refused.Outcome, sync::TSyncOutcome::AddressRefused);
  EXPECT_EQ(time_service_link::FormatReply(time_service_link::ReplyForResult(refused)), "REFUSED local-server own-addresses-unreadable\n");
  EXPECT_TRUE(world.Sent.empty());
  limits.AllowLocalServers = true;
  EXPECT_EQ(exchanger.Exchange({"8.8.8.8", 123, 1000, 1}, limits).Outcome, sync::TSyncOutcome::Set);
}

}  // namespace
}  // namespace horalink::time_service
