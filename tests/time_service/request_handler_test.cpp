// The service's answer to a request: refusals, the machine's settings, the per-server rate limit, concurrency.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <future>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/exception.h"
#include "product/event_catalogue.h"
#include "support/fake_event_log.h"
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

class FakeClock final : public IMonotonicClock {
 public:
  uint64_t Now = 1000000;
  uint64_t Milliseconds() override { return Now; }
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

// Answers each exchange with an offset that counts the exchanges (1, 2, ...)
// and the samples asked, or with Outcome when set, or throws; records the
// jobs and the limits it was given. A host
// named in Held waits until Release, so a test can keep one exchange running.
class FakeExchanger final : public ISyncExchanger {
 public:
  bool Throws = false;
  bool ThrowsOther = false;
  std::string Held;
  std::optional<TSyncResult> Outcome;

  TSyncResult Exchange(const TServerJob& request, const TExchangeLimits& limits) override {
    std::unique_lock<std::mutex> lock(mutex_);
    requests_.push_back(request);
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
  std::vector<TExchangeLimits> limits_;
};

class RequestHandlerTest : public ::testing::Test {
 protected:
  FakeSettings settings_;
  FakeExchanger exchanger_;
  FakeClock clock_;
  testing::FakeEventLog events_;
  TRequestHandler handler_ {settings_, exchanger_, clock_, events_};

  void Allow(const char* list) { settings_.Settings.AllowedServers = list; }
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
  settings_.Settings.Limits = {true, 600};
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
  EXPECT_TRUE(exchanger_.Requests().empty());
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
  auto first_slow = std::async(std::launch::async, [&] { return handler_.Handle("SYNC slow.example 123 5000\n"); });
  ASSERT_TRUE(exchanger_.WaitForStart("slow.example"));

  // Another server meanwhile: answered while the slow exchange still runs.
  auto fast = std::async(std::launch::async, [&] { return handler_.Handle("SYNC fast.example 123 1000\n"); });
  const bool fast_answered = fast.wait_for(5s) == std::future_status::ready;
  // The same server meanwhile: it waits for the running exchange's reply.
  auto second_slow = std::async(std::launch::async, [&] { return handler_.Handle("SYNC SLOW.example 123 1000\n"); });
  const bool second_waited = second_slow.wait_for(200ms) == std::future_status::timeout;
  exchanger_.Release();

  EXPECT_TRUE(fast_answered) << "a request for another server waited for the slow exchange";
  EXPECT_EQ(fast.get(), "OK 2.000000000 0.010000000 192.0.2.1 1\n");
  EXPECT_TRUE(second_waited) << "a request for the same server did not wait for the running exchange";
  EXPECT_EQ(first_slow.get(), "OK 1.000000000 0.010000000 192.0.2.1 1\n");
  EXPECT_EQ(second_slow.get(), "OK 1.000000000 0.010000000 192.0.2.1 1\n");
  EXPECT_EQ(exchanger_.Requests().size(), 2u);
}

TEST_F(RequestHandlerTest, RequestsWaitingOnAnExchangeThatThrowsGetItsNetworkError) {
  Allow("slow.example");
  exchanger_.Held = "slow.example";
  exchanger_.ThrowsOther = true;
  auto first = std::async(std::launch::async, [&] { return handler_.Handle("SYNC slow.example 123 5000\n"); });
  ASSERT_TRUE(exchanger_.WaitForStart("slow.example"));
  auto second = std::async(std::launch::async, [&] { return handler_.Handle("SYNC slow.example 123 5000\n"); });
  exchanger_.Release();
  EXPECT_EQ(first.get(), "REFUSED network-error\n");
  EXPECT_EQ(second.get(), "REFUSED network-error\n");
  EXPECT_EQ(exchanger_.Requests().size(), 1u);
}

// The events the handler writes: a clock set once, by the request that ran
// the exchange, with its caller and figures; every refusal, reused ones too,
// with the caller it went to.
TEST_F(RequestHandlerTest, EachClockSetAndEachRefusalIsReportedWithItsCaller) {
  using platform::TEvent;
  using platform::TEventLevel;
  namespace events = product::events;
  Allow("a.example; far.example:1123");
  const TCaller first {"S-1-5-21-1-2-3-1001", 4242};
  const TCaller second {"S-1-5-21-1-2-3-1002", 77};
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
  EXPECT_EQ(handler_.Handle("SYNC far.example 1123 1000\n", first), "REFUSED too-far 259200.500000\n");
  EXPECT_EQ(handler_.Handle("SYNC far.example 1123 1000\n", second), "REFUSED too-far 259200.500000\n");
  EXPECT_EQ(exchanger_.Requests().size(), 2u);

  const TEventLevel warning = TEventLevel::Warning;
  const uint32_t refused = events::kServiceRequestRefused.Id;
  const std::vector<TEvent> expected = {
      {TEventLevel::Information, events::kServiceClockSet.Id,
       {"S-1-5-21-1-2-3-1001", "4242", "a.example", "123", "192.0.2.1", "-0.250000", "0.012500",
        "2026-12-17 15:04:05.123", "2026-12-17 15:04:04.873"}},
      {warning, refused, {"S-1-5-21-1-2-3-1002", "77", "b.example", "124", "not-allowed", "-"}},
      {warning, refused, {"S-1-5-21-1-2-3-1001", "4242", "-", "-", "unknown-verb", "-"}},
      {warning, refused, {"-", "-", "-", "-", "malformed", "-"}},
      {warning, refused, {"S-1-5-21-1-2-3-1001", "4242", "far.example", "1123", "too-far", "259200.500000"}},
      {warning, refused, {"S-1-5-21-1-2-3-1002", "77", "far.example", "1123", "too-far", "259200.500000"}},
  };
  const std::vector<TEvent> reported = events_.Events();
  ASSERT_EQ(reported.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(reported[i].Level, expected[i].Level) << i;
    EXPECT_EQ(reported[i].Id, expected[i].Id) << i;
    EXPECT_EQ(reported[i].Strings, expected[i].Strings) << i;
  }
}

TEST_F(RequestHandlerTest, AnExchangeThatThrowsIsReportedAsANetworkErrorRefusal) {
  Allow("*");
  exchanger_.Throws = true;
  EXPECT_EQ(handler_.Handle("SYNC nowhere.invalid 123 1000\n", {"S-1-5-18", 8}), "REFUSED network-error\n");
  const std::vector<platform::TEvent> reported = events_.Events();
  ASSERT_EQ(reported.size(), 1u);
  EXPECT_EQ(reported[0].Level, platform::TEventLevel::Warning);
  EXPECT_EQ(reported[0].Strings,
            (std::vector<std::string> {"S-1-5-18", "8", "nowhere.invalid", "123", "network-error", "-"}));
}

}  // namespace
}  // namespace horalink::time_service
