// The service's answer to a request: refusals, the machine's settings, the lookup, the per-address rate
// limit, one request at a time for each caller, the warnings' limit, concurrency.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <future>
#include <map>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/exception.h"
#include "product/event_catalogue.h"
#include "support/fake_event_log.h"
#include "fake_monotonic_clock.h"
#include "time_service/request_handler.h"

namespace horalink::time_service {
namespace {

using sync::TServerJob;
using sync::TSyncOutcome;
using sync::TSyncResult;
using namespace std::chrono_literals;

class FakeSettings final : public IMachineSettingsSource {
 public:
  TMachineSettings Settings;
  TMachineSettings Read() override { return Settings; }
};

TSyncResult Set(double offset, double delay, int samples) {
  TSyncResult result;
  result.Outcome = TSyncOutcome::Set;
  result.OffsetSeconds = offset;
  result.DelaySeconds = delay;
  result.Address = "192.0.2.1";
  result.Samples = samples;
  return result;
}

// Resolves names from its table (noting whose lookup each was) (an address literal as itself, a name not
// in it to nothing); answers each exchange with an offset that counts the
// exchanges (1, 2, ...) and the samples asked, or with Outcome when set, or
// throws; records the jobs, the addresses and the limits it was given. A
// host named in Held waits until Release, so a test can keep one exchange running.
class FakeExchanger final : public ISyncExchanger {
 public:
  bool Throws = false;
  bool ThrowsOther = false;
  std::string Held;
  std::optional<TSyncResult> Outcome;
  std::map<std::string, std::vector<std::string>> Names;

  TLookup Resolve(const std::string& server, const std::string& caller) override {
    std::unique_lock<std::mutex> lock(mutex_);
    lookup_callers_.push_back(caller);
    TLookup lookup;
    if (const auto literal = platform::ParseAddressLiteral(server)) {
      lookup.Addresses.push_back(*literal);
    } else if (Names.count(server) != 0) {
      for (const std::string& text : Names[server]) lookup.Addresses.push_back(*platform::ParseAddressLiteral(text));
    } else {
      lookup.ErrorText = "Host not found";
    }
    ++lookups_;
    return lookup;
  }

  TSyncResult Exchange(const TServerJob& request, const std::vector<platform::TIpAddress>& addresses,
                       const TExchangeLimits& limits) override {
    std::unique_lock<std::mutex> lock(mutex_);
    requests_.push_back(request);
    addresses_.push_back(addresses);
    limits_.push_back(limits);
    const double number = static_cast<double>(requests_.size());
    changed_.notify_all();
    if (request.Server == Held) changed_.wait(lock, [this] { return released_; });
    if (Throws) throw EIdSocketError("Host not found");
    if (ThrowsOther) throw std::runtime_error("out of something");
    if (Outcome) return *Outcome;
    return Set(number, 0.01, request.MaxSamples);
  }

  std::vector<TServerJob> Requests() {
    const std::lock_guard<std::mutex> lock(mutex_);
    return requests_;
  }
  std::vector<TExchangeLimits> Limits() {
    const std::lock_guard<std::mutex> lock(mutex_);
    return limits_;
  }
  std::vector<std::vector<platform::TIpAddress>> Addresses() {
    const std::lock_guard<std::mutex> lock(mutex_);
    return addresses_;
  }
  int Lookups() {
    const std::lock_guard<std::mutex> lock(mutex_);
    return lookups_;
  }
  std::vector<std::string> LookupCallers() {
    const std::lock_guard<std::mutex> lock(mutex_);
    return lookup_callers_;
  }
  // Waits (a bounded time) until an exchange for host has begun.
  bool WaitForStart(const std::string& host) {
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_for(lock, 10s, [&] {
      for (const TServerJob& r : requests_) {
        if (r.Server == host) return true;
      }
      return false;
    });
  }
  void Release() {
    const std::lock_guard<std::mutex> lock(mutex_);
    released_ = true;
    changed_.notify_all();
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  bool released_ = false;
  std::vector<TServerJob> requests_;
  std::vector<std::vector<platform::TIpAddress>> addresses_;
  std::vector<TExchangeLimits> limits_;
  int lookups_ = 0;
  std::vector<std::string> lookup_callers_;
};

class RequestHandlerTest : public ::testing::Test {
 protected:
  FakeSettings settings_;
  FakeExchanger exchanger_;
  FakeMonotonicClock clock_ {1000000};
  testing::FakeEventLog events_;
  TRequestHandler handler_ {settings_, exchanger_, clock_, events_};

  void Allow(const char* list) { settings_.Settings.AllowedServers = list; }

  void SetUp() override {
    // The names of the tests' servers; each of its own address unless a test says otherwise.
    const char* names[] = {"ntp1.example.ru", "NTP1.example.ru", "a.example", "A.Example", "A.example",
                           "b.example",       "slow.example",    "SLOW.example", "fast.example", "far.example"};
    int last = 0;
    for (const char* name : names) exchanger_.Names[name] = {"198.51.100." + std::to_string(++last)};
    // The same name in another case resolves alike.
    for (const auto& [lower, upper] : {std::pair {"ntp1.example.ru", "NTP1.example.ru"},
                                       std::pair {"a.example", "A.Example"}, std::pair {"a.example", "A.example"},
                                       std::pair {"slow.example", "SLOW.example"}}) {
      exchanger_.Names[upper] = exchanger_.Names[lower];
    }
    for (int i = 0; i < 60; ++i) {
      exchanger_.Names["host" + std::to_string(i) + ".example"] = {"203.0.113." + std::to_string(i + 1)};
      exchanger_.Names["s" + std::to_string(i) + ".example"] = {"192.0.2." + std::to_string(i + 100)};
    }
    exchanger_.Names["late.example"] = {"203.0.113.200"};
  }
};

TEST_F(RequestHandlerTest, BadRequestsAreRefusedWithTheirWordAndNoExchange) {
  Allow("*;*:1");
  const struct {
    std::string Text;
    const char* Reply;
  } cases[] = {
      {std::string(400, 'A'), "REFUSED too-long\n"},
      {"SYNC host 123\n", "REFUSED malformed\n"},
      {"SYNC host 123 1000", "REFUSED malformed\n"},
      {"SYNC host 0 1000\n", "REFUSED malformed\n"},
      {"PING\n", "REFUSED unknown-verb\n"},
      {"", "REFUSED malformed\n"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(handler_.Handle(c.Text), c.Reply) << c.Text.substr(0, 20);
  }
  EXPECT_TRUE(exchanger_.Requests().empty());
}

TEST_F(RequestHandlerTest, AnAllowedServerGetsOneExchangeWithTheRequestsFieldsAndTheMachinesLimits) {
  Allow("ntp1.example.ru; 127.0.0.1:1230");
  settings_.Settings.Limits.AllowLocalServers = true;
  settings_.Settings.Limits.MaxCorrectionSeconds = 600;
  EXPECT_EQ(handler_.Handle("SYNC 127.0.0.1 1230 4500 3\n"), "OK 1.000000000 0.010000000 192.0.2.1 3\n");
  const std::vector<TServerJob> requests = exchanger_.Requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].Server, "127.0.0.1");
  EXPECT_EQ(requests[0].Port, 1230);
  EXPECT_EQ(requests[0].TimeoutMs, 4500);
  EXPECT_EQ(requests[0].MaxSamples, 3);
  EXPECT_TRUE(requests[0].SetClock);
  ASSERT_EQ(exchanger_.Limits().size(), 1u);
  EXPECT_TRUE(exchanger_.Limits()[0].AllowLocalServers);
  EXPECT_EQ(exchanger_.Limits()[0].MaxCorrectionSeconds, 600u);
}

// The reply says what the synchronisation did, refusals with their detail.
TEST_F(RequestHandlerTest, TheReplyIsBuiltFromTheResult) {
  Allow("*");
  TSyncResult kiss;
  kiss.Outcome = TSyncOutcome::KissOfDeath;
  kiss.KissCode = "RATE";
  TSyncResult unusable;
  unusable.Outcome = TSyncOutcome::UnusableReply;
  unusable.Verdict = TReplyVerdict::LeapAlarm;
  TSyncResult local;
  local.Outcome = TSyncOutcome::RefusedByService;
  local.RefusalWord = "local-server";
  TSyncResult silent;
  silent.Outcome = TSyncOutcome::NoReply;
  const std::pair<TSyncResult, const char*> cases[] = {
      {kiss, "REFUSED kiss-o-death RATE\n"},
      {unusable, "REFUSED unusable-reply leap-alarm\n"},
      {local, "REFUSED local-server\n"},
      {silent, "REFUSED no-reply\n"},
  };
  int server = 0;
  for (const auto& [result, reply] : cases) {
    exchanger_.Outcome = result;
    EXPECT_EQ(handler_.Handle("SYNC s" + std::to_string(++server) + ".example 123 1000 2\n"), reply);
  }
}

TEST_F(RequestHandlerTest, AServerNotOnTheListIsRefusedBeforeAnyExchange) {
  for (const char* list : {"", "127.0.0.1", "127.0.0.2:124", "ntp1.example.ru;ntp2.example.ru", " ; "}) {
    Allow(list);
    EXPECT_EQ(handler_.Handle("SYNC 127.0.0.2 123 1000\n"), "REFUSED not-allowed\n") << "[" << list << "]";
  }
  EXPECT_EQ(handler_.Handle("SYNC not.listed.example 123 1000\n"), "REFUSED not-allowed\n");
  EXPECT_TRUE(exchanger_.Requests().empty());
  EXPECT_EQ(exchanger_.Lookups(), 0) << "a name not on the list was looked up";
}

TEST_F(RequestHandlerTest, TheSettingsAreReadAfreshForEveryRequest) {
  Allow("");
  EXPECT_EQ(handler_.Handle("SYNC ntp1.example.ru 123 1000\n"), "REFUSED not-allowed\n");
  Allow("NTP1.example.ru");
  settings_.Settings.Limits.MaxCorrectionSeconds = 7;
  EXPECT_EQ(handler_.Handle("SYNC ntp1.example.ru 123 1000\n"), "OK 1.000000000 0.010000000 192.0.2.1 1\n");
  ASSERT_EQ(exchanger_.Limits().size(), 1u);
  EXPECT_EQ(exchanger_.Limits()[0].MaxCorrectionSeconds, 7u);
}

TEST_F(RequestHandlerTest, TheRateLimitIsPerServerAndPort) {
  Allow("a.example; b.example; a.example:1123");
  // Each step: time passed since the start, the request's server, and the
  // reply: offset n is the n-th exchange, so a repeated n is a reused reply.
  const struct {
    uint64_t AtMs;
    const char* Request;
    const char* Reply;
  } steps[] = {
      {0, "SYNC a.example 123 1000\n", "OK 1.000000000 0.010000000 192.0.2.1 1\n"},
      {1000, "SYNC A.Example 123 1000\n", "OK 1.000000000 0.010000000 192.0.2.1 1\n"},  // the same server: its reply again
      {2000, "SYNC b.example 123 1000\n", "OK 2.000000000 0.010000000 192.0.2.1 1\n"},  // another server: its own exchange
      {3000, "SYNC a.example 1123 1000\n", "OK 3.000000000 0.010000000 192.0.2.1 1\n"},  // another port: its own exchange
      {kMinExchangeIntervalMs - 1, "SYNC a.example 123 1000\n", "OK 1.000000000 0.010000000 192.0.2.1 1\n"},
      {kMinExchangeIntervalMs, "SYNC a.example 123 1000\n", "OK 4.000000000 0.010000000 192.0.2.1 1\n"},  // 15 s on: a new one
      {kMinExchangeIntervalMs + 1000, "SYNC b.example 123 1000\n", "OK 2.000000000 0.010000000 192.0.2.1 1\n"},
      {kMinExchangeIntervalMs + 2000, "SYNC b.example 123 1000\n", "OK 5.000000000 0.010000000 192.0.2.1 1\n"},
      // Eight samples hold the server eight intervals: one exchange per interval on average.
      {40000, "SYNC a.example 123 1000 8\n", "OK 6.000000000 0.010000000 192.0.2.1 8\n"},
      {40000 + 8 * kMinExchangeIntervalMs - 1, "SYNC a.example 123 1000\n", "OK 6.000000000 0.010000000 192.0.2.1 8\n"},
      {40000 + 8 * kMinExchangeIntervalMs, "SYNC a.example 123 1000\n", "OK 7.000000000 0.010000000 192.0.2.1 1\n"},
  };
  const uint64_t start = clock_.Now;
  for (const auto& step : steps) {
    clock_.Now = start + step.AtMs;
    EXPECT_EQ(handler_.Handle(step.Request), step.Reply) << step.AtMs << " " << step.Request;
  }
}

TEST_F(RequestHandlerTest, ServersOlderThanTheIntervalAreForgotten) {
  Allow("*");
  for (int i = 0; i < 50; ++i) {
    handler_.Handle("SYNC host" + std::to_string(i) + ".example 123 1000\n");
    clock_.Now += 100;
  }
  EXPECT_EQ(handler_.RecentServerCount(), 50u);
  clock_.Now += kMinExchangeIntervalMs;
  handler_.Handle("SYNC late.example 123 1000\n");
  EXPECT_EQ(handler_.RecentServerCount(), 1u);
}

TEST_F(RequestHandlerTest, RefusalsBeforeTheExchangeNeitherStartNorUseTheInterval) {
  Allow("a.example");
  // Refused requests first: none of them holds back the exchange that follows.
  EXPECT_EQ(handler_.Handle("SYNC b.example 123 1000\n"), "REFUSED not-allowed\n");
  EXPECT_EQ(handler_.Handle("GARBAGE\n"), "REFUSED unknown-verb\n");
  EXPECT_EQ(handler_.Handle("SYNC a.example 123 1000\n"), "OK 1.000000000 0.010000000 192.0.2.1 1\n");
  // Within the interval a disallowed server still gets its own refusal, not the last reply.
  clock_.Now += 1000;
  EXPECT_EQ(handler_.Handle("SYNC b.example 123 1000\n"), "REFUSED not-allowed\n");
  EXPECT_EQ(handler_.Handle("SYNC a.example 123\n"), "REFUSED malformed\n");
  EXPECT_EQ(exchanger_.Requests().size(), 1u);
  // The interval counts from the exchange's start, not from the refusals.
  clock_.Now += kMinExchangeIntervalMs - 1000;
  EXPECT_EQ(handler_.Handle("SYNC a.example 123 1000\n"), "OK 2.000000000 0.010000000 192.0.2.1 1\n");
}

TEST_F(RequestHandlerTest, AnExchangeThatThrowsIsANetworkErrorAndCountsAsAnExchange) {
  Allow("*");
  exchanger_.Names["nowhere.invalid"] = {"192.0.2.99"};
  exchanger_.Throws = true;
  EXPECT_EQ(handler_.Handle("SYNC nowhere.invalid 123 1000\n"), "REFUSED network-error\n");
  exchanger_.Throws = false;
  clock_.Now += 5000;
  EXPECT_EQ(handler_.Handle("SYNC nowhere.invalid 123 1000\n"), "REFUSED network-error\n");
  EXPECT_EQ(exchanger_.Requests().size(), 1u);

  clock_.Now += kMinExchangeIntervalMs;
  exchanger_.ThrowsOther = true;
  EXPECT_EQ(handler_.Handle("SYNC nowhere.invalid 123 1000\n"), "REFUSED network-error\n");
  EXPECT_EQ(exchanger_.Requests().size(), 2u);
}

TEST_F(RequestHandlerTest, ASlowExchangeHoldsUpOnlyRequestsForItsOwnServer) {
  Allow("slow.example; fast.example");
  exchanger_.Held = "slow.example";
  // Three users: one caller's second request would be refused as busy.
  auto first_slow =
      std::async(std::launch::async, [&] { return handler_.Handle("SYNC slow.example 123 5000\n", {"S-1-5-21-1"}); });
  ASSERT_TRUE(exchanger_.WaitForStart("slow.example"));

  // Another server meanwhile: answered while the slow exchange still runs.
  auto fast =
      std::async(std::launch::async, [&] { return handler_.Handle("SYNC fast.example 123 1000\n", {"S-1-5-21-2"}); });
  const bool fast_answered = fast.wait_for(5s) == std::future_status::ready;
  // The same server meanwhile: it waits for the running exchange's reply.
  auto second_slow =
      std::async(std::launch::async, [&] { return handler_.Handle("SYNC SLOW.example 123 1000\n", {"S-1-5-21-3"}); });
  const bool second_waited = second_slow.wait_for(200ms) == std::future_status::timeout;
  exchanger_.Release();

  EXPECT_TRUE(fast_answered) << "a request for another server waited for the slow exchange";
  EXPECT_EQ(fast.get(), "OK 2.000000000 0.010000000 192.0.2.1 1\n");
  EXPECT_TRUE(second_waited) << "a request for the same server did not wait for the running exchange";
  EXPECT_EQ(first_slow.get(), "OK 1.000000000 0.010000000 192.0.2.1 1\n");
  EXPECT_EQ(second_slow.get(), "OK 1.000000000 0.010000000 192.0.2.1 1\n");
  EXPECT_EQ(exchanger_.Requests().size(), 2u);
}

// A caller waiting on an exchange that throws gets a reply all the same:
// not the other caller's failure, but that the server was asked too recently.
TEST_F(RequestHandlerTest, RequestsWaitingOnAnExchangeThatThrowsAreAnswered) {
  Allow("slow.example");
  exchanger_.Held = "slow.example";
  exchanger_.ThrowsOther = true;
  auto first =
      std::async(std::launch::async, [&] { return handler_.Handle("SYNC slow.example 123 5000\n", {"S-1-5-21-1"}); });
  ASSERT_TRUE(exchanger_.WaitForStart("slow.example"));
  auto second =
      std::async(std::launch::async, [&] { return handler_.Handle("SYNC slow.example 123 5000\n", {"S-1-5-21-2"}); });
  exchanger_.Release();
  EXPECT_EQ(first.get(), "REFUSED network-error\n");
  EXPECT_EQ(second.get(), "REFUSED busy recently-asked\n");
  EXPECT_EQ(exchanger_.Requests().size(), 1u);
}

// A failure got with one caller's timeout and samples answers that caller
// only: another user asking meanwhile is told the server was asked too
// recently, and the hold lasts for the samples the failed exchange sent (one),
// not the eight it asked; then the other user's own exchange runs.
TEST_F(RequestHandlerTest, AFailureAnswersOnlyTheCallerWhoseRequestGotIt) {
  Allow("a.example");
  const TCaller prober {"S-1-5-21-1-2-3-1001", 10};
  const TCaller user {"S-1-5-21-1-2-3-1002", 20};
  TSyncResult silent;
  silent.Outcome = TSyncOutcome::NoReply;
  silent.Server = "a.example";
  silent.Port = 123;
  exchanger_.Outcome = silent;
  const uint64_t start = clock_.Now;
  EXPECT_EQ(handler_.Handle("SYNC a.example 123 1 8\n", prober), "REFUSED no-reply\n");
  clock_.Now = start + 1000;
  EXPECT_EQ(handler_.Handle("SYNC a.example 123 1000 1\n", user), "REFUSED busy recently-asked\n");
  EXPECT_EQ(handler_.Handle("SYNC a.example 123 1 8\n", prober), "REFUSED no-reply\n");  // its own, again
  EXPECT_EQ(exchanger_.Requests().size(), 1u);
  exchanger_.Outcome.reset();
  clock_.Now = start + kMinExchangeIntervalMs;
  EXPECT_EQ(handler_.Handle("SYNC a.example 123 1000 1\n", user), "OK 2.000000000 0.010000000 192.0.2.1 1\n");
  // A success is everybody's answer while it stands.
  EXPECT_EQ(handler_.Handle("SYNC a.example 123 1 8\n", prober), "OK 2.000000000 0.010000000 192.0.2.1 1\n");
  EXPECT_EQ(exchanger_.Requests().size(), 2u);
  // Each user's refusal was written with that user's word.
  std::vector<std::string> refusals;
  for (const platform::TEvent& event : events_.Events()) {
    if (event.Id == product::events::kServiceRequestRefused.Id) refusals.push_back(event.UserSid + " " + event.Strings[4]);
  }
  EXPECT_EQ(refusals, (std::vector<std::string> {"S-1-5-21-1-2-3-1001 no-reply", "S-1-5-21-1-2-3-1002 busy"}));
}

// The record holds the address for the samples the exchange sent: the usable
// ones and the one that ended the sampling, never more than asked; a result
// of another server (a confirmation) says nothing of them, so as many as asked.
TEST_F(RequestHandlerTest, TheHoldCountsTheSamplesSentNotThoseAsked) {
  Allow("*");
  const struct {
    const char* Name;
    int Asked;
    TSyncOutcome Outcome;
    int Usable;
    bool OtherServer;
    uint64_t Intervals;
  } cases[] = {
      {"silent at the first of eight", 8, TSyncOutcome::NoReply, 0, false, 1},
      {"unusable after two of eight", 8, TSyncOutcome::UnusableReply, 2, false, 3},
      {"set from three of eight", 8, TSyncOutcome::Set, 3, false, 4},
      {"set from all eight", 8, TSyncOutcome::Set, 8, false, 8},
      {"silent at the second of two", 2, TSyncOutcome::NoReply, 1, false, 2},
      {"set by a confirming server", 8, TSyncOutcome::Set, 1, true, 8},
  };
  int server = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    const std::string host = "s" + std::to_string(++server) + ".example";
    TSyncResult result = Set(0.5, 0.01, c.Usable);
    result.Outcome = c.Outcome;
    result.Server = c.OtherServer ? "confirming.example" : host;
    exchanger_.Outcome = result;
    const std::string request = "SYNC " + host + " 123 1000 " + std::to_string(c.Asked) + "\n";
    const uint64_t start = clock_.Now;
    const size_t before = exchanger_.Requests().size();
    handler_.Handle(request);
    clock_.Now = start + c.Intervals * kMinExchangeIntervalMs - 1;
    handler_.Handle(request);
    EXPECT_EQ(exchanger_.Requests().size(), before + 1) << "a new exchange before the hold ended";
    clock_.Now = start + c.Intervals * kMinExchangeIntervalMs;
    handler_.Handle(request);
    EXPECT_EQ(exchanger_.Requests().size(), before + 2) << "no new exchange once the hold ended";
    clock_.Now += 10 * kMinExchangeIntervalMs;
  }
}

// The events the handler writes: a clock set once, by the request that ran
// the exchange, with its caller and figures; every refusal, reused ones too,
// with the caller it went to, in the text and in the event's user field.
TEST_F(RequestHandlerTest, EachClockSetAndEachRefusalIsReportedWithItsCaller) {
  using platform::TEvent;
  using platform::TEventLevel;
  namespace events = product::events;
  Allow("a.example; far.example:1123");
  const TCaller first {"S-1-5-21-1-2-3-1001", 4242};
  const TCaller second {"S-1-5-21-1-2-3-1002", 77};
  const TCaller third {"S-1-5-21-1-2-3-1003", 5};
  const TCaller fourth {"S-1-5-21-1-2-3-1004", 6};
  TSyncResult set = Set(-0.25, 0.0125, 2);
  set.Server = "a.example";
  set.Port = 123;
  set.ClockBefore = EncodeDateTime({2026, 12, 0, 17, 15, 4, 5, 123});
  set.ClockAfter = EncodeDateTime({2026, 12, 0, 17, 15, 4, 4, 873});
  exchanger_.Outcome = set;
  EXPECT_EQ(handler_.Handle("SYNC a.example 123 1000 2\n", first), "OK -0.250000000 0.012500000 192.0.2.1 2\n");
  // The same server within the interval: the reply again, no second clock set.
  EXPECT_EQ(handler_.Handle("SYNC A.example 123 1000\n", second), "OK -0.250000000 0.012500000 192.0.2.1 2\n");
  EXPECT_EQ(handler_.Handle("SYNC b.example 124 1000\n", second), "REFUSED not-allowed\n");
  EXPECT_EQ(handler_.Handle("\x01garbage\n", first), "REFUSED unknown-verb\n");
  EXPECT_EQ(handler_.Handle("SYNC a.example\n", TCaller {}), "REFUSED malformed\n");
  TSyncResult far;
  far.Outcome = TSyncOutcome::CorrectionRefused;
  far.OffsetSeconds = 259200.5;
  exchanger_.Outcome = far;
  EXPECT_EQ(handler_.Handle("SYNC far.example 1123 1000\n", third), "REFUSED too-far 259200.500000\n");
  // Another user within the interval: not the first one's refusal.
  EXPECT_EQ(handler_.Handle("SYNC far.example 1123 1000\n", fourth), "REFUSED busy recently-asked\n");
  EXPECT_EQ(exchanger_.Requests().size(), 2u);

  const TEventLevel warning = TEventLevel::Warning;
  const uint32_t refused = events::kServiceRequestRefused.Id;
  const std::vector<TEvent> expected = {
      {TEventLevel::Information,
       events::kServiceClockSet.Id,
       {"S-1-5-21-1-2-3-1001", "4242", "a.example", "123", "192.0.2.1", "-0.250000", "0.012500",
        "2026-12-17 15:04:05.123", "2026-12-17 15:04:04.873"},
       "S-1-5-21-1-2-3-1001"},
      {warning, refused, {"S-1-5-21-1-2-3-1002", "77", "b.example", "124", "not-allowed", "-", "0"}, "S-1-5-21-1-2-3-1002"},
      {warning, refused, {"S-1-5-21-1-2-3-1001", "4242", "-", "-", "unknown-verb", "-", "0"}, "S-1-5-21-1-2-3-1001"},
      {warning, refused, {"-", "-", "-", "-", "malformed", "-", "0"}, ""},
      {warning, refused, {"S-1-5-21-1-2-3-1003", "5", "far.example", "1123", "too-far", "259200.500000", "0"},
       "S-1-5-21-1-2-3-1003"},
      {warning, refused, {"S-1-5-21-1-2-3-1004", "6", "far.example", "1123", "busy", "recently-asked", "0"},
       "S-1-5-21-1-2-3-1004"},
  };
  const std::vector<TEvent> reported = events_.Events();
  ASSERT_EQ(reported.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(reported[i].Level, expected[i].Level) << i;
    EXPECT_EQ(reported[i].Id, expected[i].Id) << i;
    EXPECT_EQ(reported[i].Strings, expected[i].Strings) << i;
    EXPECT_EQ(reported[i].UserSid, expected[i].UserSid) << i;
  }
}

TEST_F(RequestHandlerTest, AnExchangeThatThrowsIsReportedAsANetworkErrorRefusal) {
  Allow("*");
  exchanger_.Names["nowhere.invalid"] = {"192.0.2.99"};
  exchanger_.Throws = true;
  EXPECT_EQ(handler_.Handle("SYNC nowhere.invalid 123 1000\n", {"S-1-5-18", 8}), "REFUSED network-error\n");
  const std::vector<platform::TEvent> reported = events_.Events();
  ASSERT_EQ(reported.size(), 1u);
  EXPECT_EQ(reported[0].Level, platform::TEventLevel::Warning);
  EXPECT_EQ(reported[0].Strings,
            (std::vector<std::string> {"S-1-5-18", "8", "nowhere.invalid", "123", "network-error", "-", "0"}));
  EXPECT_EQ(reported[0].UserSid, "S-1-5-18");
}

// The rate limit goes by the address and port the name gave, however the
// server is written: a bracketed and a bare IPv6 literal, two names of one
// address, or a name one of whose addresses was just used, share one record.
TEST_F(RequestHandlerTest, TheRateLimitIsKeyedByTheResolvedAddressAndPort) {
  Allow("*; *:1123");
  exchanger_.Names["one.example"] = {"2001:db8::1"};
  exchanger_.Names["other-name.example"] = {"2001:db8::1"};
  exchanger_.Names["pool.example"] = {"192.0.2.50", "2001:db8::1"};
  exchanger_.Names["elsewhere.example"] = {"192.0.2.60"};
  const struct {
    const char* Request;
    int Exchange;  // the exchange whose reply it gets (offset n: the n-th)
  } steps[] = {
      {"SYNC [2001:db8::1] 123 1000\n", 1},
      {"SYNC 2001:db8::1 123 1000\n", 1},
      {"SYNC 2001:DB8:0::1 123 1000\n", 1},
      {"SYNC one.example 123 1000\n", 1},
      {"SYNC other-name.example 123 1000\n", 1},
      {"SYNC pool.example 123 1000\n", 1},         // one of its addresses was just used
      {"SYNC [2001:db8::1] 1123 1000\n", 2},        // another port: its own
      {"SYNC elsewhere.example 123 1000\n", 3},     // another address: its own
      {"SYNC 192.0.2.60 123 1000\n", 3},
  };
  for (const auto& step : steps) {
    const std::string reply = "OK " + std::to_string(step.Exchange) + ".000000000 0.010000000 192.0.2.1 1\n";
    EXPECT_EQ(handler_.Handle(step.Request), reply) << step.Request;
  }
  EXPECT_EQ(exchanger_.Requests().size(), 3u);
  // Each exchange got the addresses its request was resolved to.
  const auto addresses = exchanger_.Addresses();
  ASSERT_EQ(addresses.size(), 3u);
  EXPECT_EQ(addresses[0], std::vector {*platform::ParseAddressLiteral("2001:db8::1")});
  EXPECT_EQ(addresses[2], std::vector {*platform::ParseAddressLiteral("192.0.2.60")});
  // 15 s on, the pool's exchange is its own, and it is recorded under both its addresses.
  clock_.Now += kMinExchangeIntervalMs;
  EXPECT_EQ(handler_.Handle("SYNC pool.example 123 1000\n"), "OK 4.000000000 0.010000000 192.0.2.1 1\n");
  EXPECT_EQ(handler_.Handle("SYNC 192.0.2.50 123 1000\n"), "OK 4.000000000 0.010000000 192.0.2.1 1\n");
  EXPECT_EQ(handler_.Handle("SYNC [2001:db8::1] 123 1000\n"), "OK 4.000000000 0.010000000 192.0.2.1 1\n");
  EXPECT_EQ(exchanger_.Addresses().back().size(), 2u);
}

TEST_F(RequestHandlerTest, ANameWithNoAddressIsANetworkErrorWithoutAnExchange) {
  Allow("*");
  EXPECT_EQ(handler_.Handle("SYNC nowhere.invalid 123 1000\n", {"S-1-5-21-9", 9}), "REFUSED network-error\n");
  EXPECT_EQ(exchanger_.Lookups(), 1);
  // The lookup counts as the caller's, who may have only a few running.
  EXPECT_EQ(exchanger_.LookupCallers(), std::vector<std::string> {"S-1-5-21-9"});
  EXPECT_TRUE(exchanger_.Requests().empty());
  ASSERT_EQ(events_.Events().size(), 1u);
  EXPECT_EQ(events_.Events()[0].Strings,
            (std::vector<std::string> {"S-1-5-21-9", "9", "nowhere.invalid", "123", "network-error", "-", "0"}));
}

// One request of a caller at a time: while one is answered, the same user's
// next good one is refused as busy at once, and other users are served meanwhile.
TEST_F(RequestHandlerTest, ACallersSecondRequestWhileTheFirstRunsIsRefusedAsBusy) {
  Allow("slow.example; fast.example");
  exchanger_.Held = "slow.example";
  const TCaller user {"S-1-5-21-1-2-3-1001", 10};
  const TCaller same_user_other_process {"S-1-5-21-1-2-3-1001", 11};
  const TCaller other_user {"S-1-5-21-1-2-3-1002", 12};
  auto first = std::async(std::launch::async, [&] { return handler_.Handle("SYNC slow.example 123 5000\n", user); });
  ASSERT_TRUE(exchanger_.WaitForStart("slow.example"));

  // Each in a thread of its own, so a wait would show as a timeout, not a hang.
  auto second = std::async(std::launch::async,
                           [&] { return handler_.Handle("SYNC fast.example 123 1000\n", same_user_other_process); });
  auto bad = std::async(std::launch::async, [&] { return handler_.Handle("GARBAGE\n", user); });
  auto other = std::async(std::launch::async,
                          [&] { return handler_.Handle("SYNC fast.example 123 1000\n", other_user); });
  const bool second_at_once = second.wait_for(5s) == std::future_status::ready;
  const bool bad_at_once = bad.wait_for(5s) == std::future_status::ready;
  const bool other_at_once = other.wait_for(5s) == std::future_status::ready;
  const bool first_still_running = first.wait_for(0ms) == std::future_status::timeout;
  exchanger_.Release();

  EXPECT_TRUE(second_at_once && bad_at_once) << "the same user's request waited for the first";
  // A bad request holds nothing and is answered as ever.
  EXPECT_TRUE(other_at_once) << "another user's request waited";
  EXPECT_TRUE(first_still_running);
  EXPECT_EQ(second.get(), "REFUSED busy\n");
  EXPECT_EQ(bad.get(), "REFUSED unknown-verb\n");
  EXPECT_EQ(other.get(), "OK 2.000000000 0.010000000 192.0.2.1 1\n");
  EXPECT_EQ(first.get(), "OK 1.000000000 0.010000000 192.0.2.1 1\n");
  EXPECT_EQ(exchanger_.Requests().size(), 2u);
  // Once the first is answered, the user may ask again.
  EXPECT_EQ(handler_.Handle("SYNC fast.example 123 1000\n", same_user_other_process),
            "OK 2.000000000 0.010000000 192.0.2.1 1\n");
  // Beside the two clocks set, one refusal of the user was written (the
  // busy one or the bad one, whichever came first; the other, within the
  // minute, left out).
  std::vector<platform::TEvent> warnings;
  for (const platform::TEvent& event : events_.Events()) {
    if (event.Level == platform::TEventLevel::Warning) warnings.push_back(event);
  }
  EXPECT_EQ(events_.Events().size(), 3u);
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_TRUE(warnings[0].Strings[4] == "busy" || warnings[0].Strings[4] == "unknown-verb") << warnings[0].Strings[4];
  EXPECT_EQ(warnings[0].UserSid, user.UserSid);
}

// A flood of bad requests from one user: one warning a minute, the next one
// saying how many were left out; another user's warning is written all the same.
TEST_F(RequestHandlerTest, WarningsForBadRequestsAreLimitedToOneAMinuteForEachCaller) {
  Allow("a.example");
  const TCaller flooder {"S-1-5-21-1-2-3-1001", 10};
  const TCaller other {"S-1-5-21-1-2-3-1002", 20};
  const uint64_t start = clock_.Now;
  // 10 bad requests a second for three minutes.
  for (uint64_t ms = 0; ms < 180000; ms += 100) {
    clock_.Now = start + ms;
    EXPECT_EQ(handler_.Handle("GARBAGE\n", flooder), "REFUSED unknown-verb\n");
    if (ms == 30000) {
      EXPECT_EQ(handler_.Handle("SYNC b.example 123 1000\n", other), "REFUSED not-allowed\n");
    }
  }
  const std::vector<platform::TEvent> reported = events_.Events();
  std::vector<std::string> seen;
  for (const platform::TEvent& event : reported) seen.push_back(event.UserSid + " " + event.Strings.back());
  EXPECT_EQ(seen, (std::vector<std::string> {"S-1-5-21-1-2-3-1001 0", "S-1-5-21-1-2-3-1002 0",
                                             "S-1-5-21-1-2-3-1001 599", "S-1-5-21-1-2-3-1001 599"}));
}

// A step beyond the day's budget: refused with its own word and the offset;
// the event of its own kind written by the request that ran the exchange;
// the same user asking again gets it again, with the refusal's warning.
TEST_F(RequestHandlerTest, AStepBeyondTheDaysBudgetIsRefusedWithItsWordAndEvent) {
  Allow("a.example");
  settings_.Settings.Limits.MaxCorrectionSeconds = 172800;
  TSyncResult over;
  over.Outcome = TSyncOutcome::StepBudgetRefused;
  over.Server = "a.example";
  over.Port = 123;
  over.Address = "198.51.100.3";
  over.OffsetSeconds = 72000.25;
  exchanger_.Outcome = over;
  EXPECT_EQ(handler_.Handle("SYNC a.example 123 1000\n", {"S-1-5-21-7", 70}), "REFUSED over-budget 72000.250000\n");
  EXPECT_EQ(handler_.Handle("SYNC a.example 123 1000\n", {"S-1-5-21-7", 80}), "REFUSED over-budget 72000.250000\n");
  const std::vector<platform::TEvent> reported = events_.Events();
  ASSERT_EQ(reported.size(), 2u);
  EXPECT_EQ(reported[0].Id, product::events::kServiceStepBudgetExceeded.Id);
  EXPECT_EQ(reported[0].Level, platform::TEventLevel::Warning);
  EXPECT_EQ(reported[0].Strings, (std::vector<std::string> {"S-1-5-21-7", "70", "a.example", "123", "198.51.100.3",
                                                            "+72000.250000", "172800"}));
  EXPECT_EQ(reported[0].UserSid, "S-1-5-21-7");
  EXPECT_EQ(reported[1].Id, product::events::kServiceRequestRefused.Id);
  EXPECT_EQ(reported[1].Strings[4], "over-budget");
}

}  // namespace
}  // namespace horalink::time_service
