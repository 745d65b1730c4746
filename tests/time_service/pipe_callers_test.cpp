// What a pipe caller may hold and get: places for each user and for callers not yet named, and the refusal of a caller with no name.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "fake_monotonic_clock.h"
#include "support/fake_event_log.h"
#include "time_service/callers_in_flight.h"
#include "time_service/pipe_callers.h"

namespace horalink::time_service {
namespace {

// Takes n places of caller at once (each expected to be free) and runs
// check while they are all held.
void WithPlaces(TCallersInFlight& callers, const std::string& caller, size_t n, const std::function<void()>& check) {
  if (n == 0) return check();
  const TCallersInFlight::TPlace place = callers.Enter(caller);
  EXPECT_TRUE(place.Held()) << caller << ", " << n << " to go";
  WithPlaces(callers, caller, n - 1, check);
}

// A caller holds up to its count of places, others' are apart, and a place
// left is free again.
TEST(CallersInFlight, EachCallerHoldsUpToItsPlaces) {
  TCallersInFlight callers(kPipeInstancesPerUser);
  WithPlaces(callers, "S-1-5-21-1", kPipeInstancesPerUser, [&] {
    EXPECT_FALSE(callers.Enter("S-1-5-21-1").Held());
    EXPECT_FALSE(callers.Enter("S-1-5-21-1").Held());
    WithPlaces(callers, "S-1-5-21-2", kPipeInstancesPerUser, [] {});
    EXPECT_TRUE(callers.Enter("").Held());
  });
  // Every place left, the refused ones too: all of them free again.
  WithPlaces(callers, "S-1-5-21-1", kPipeInstancesPerUser, [] {});

  TCallersInFlight one_each;
  WithPlaces(one_each, "S-1-5-21-1", 1, [&] { EXPECT_FALSE(one_each.Enter("S-1-5-21-1").Held()); });
  EXPECT_TRUE(one_each.Enter("S-1-5-21-1").Held());
}

// Takes every name as unresolvable and counts the lookups: a request that
// reaches it is refused with network-error.
class CountingExchanger final : public ISyncExchanger {
 public:
  int Calls = 0;
  TLookup Resolve(const std::string&, const std::string&) override {
    ++Calls;
    return {};
  }
  sync::TSyncResult Exchange(const sync::TServerJob&, const std::vector<platform::TIpAddress>&,
                             const TExchangeLimits&) override {
    ++Calls;
    return {};
  }
};

class FixedSettings final : public IMachineSettingsSource {
 public:
  TMachineSettings Read() override {
    TMachineSettings settings;
    settings.AllowedServers = "*";
    return settings;
  }
};

// A caller with no user is refused before the handler sees the request,
// whatever it asks, and leaves no event; one with a user is answered.
TEST(PipeRequest, ACallerWithNoUserIsRefusedWithoutAnEvent) {
  FixedSettings settings;
  CountingExchanger exchanger;
  FakeMonotonicClock clock(1000);
  testing::FakeEventLog events;
  TRequestHandler handler(settings, exchanger, clock, events);

  for (const char* request : {"SYNC ntp.example.ru 123 1000 1\n", "PING\n", ""}) {
    EXPECT_EQ(AnswerPipeRequest(handler, request, TCaller {"", 4242}), "REFUSED unidentified\n") << request;
  }
  EXPECT_EQ(exchanger.Calls, 0);
  EXPECT_TRUE(events.Events().empty());

  EXPECT_EQ(AnswerPipeRequest(handler, "SYNC ntp.example.ru 123 1000 1\n", TCaller {"S-1-5-21-1", 4242}),
            "REFUSED network-error\n");
  EXPECT_EQ(exchanger.Calls, 1);
  EXPECT_EQ(events.Events().size(), 1u);
}

}  // namespace
}  // namespace horalink::time_service
