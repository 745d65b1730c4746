// The service's name lookup with a deadline: a resolver that blocks is
// abandoned at the deadline, its worker finishes later without harm, and no
// more than the allowed lookups run at once, nor more than its share of them
// for one caller.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/exception.h"
#include "time_service/bounded_lookup.h"

namespace horalink::time_service {
namespace {

using namespace std::chrono_literals;

// A resolver that answers "quick.example" at once, fails "nowhere.invalid"
// and blocks on any other name until Release. Shared with the workers, so
// a test may end before a blocked worker has.
struct BlockingResolver {
  std::mutex Mutex;
  std::condition_variable Changed;
  bool Released = false;
  int Calls = 0;

  std::vector<platform::TIpAddress> Resolve(const std::string& host) {
    std::unique_lock<std::mutex> lock(Mutex);
    ++Calls;
    if (host == "quick.example") return {platform::IPv4Address(0xC0000201)};
    if (host == "nowhere.invalid") throw EIdSocketError("Host not found: nowhere.invalid");
    Changed.wait(lock, [this] { return Released; });
    return {platform::IPv4Address(0xC0000202)};
  }
  void Release() {
    const std::lock_guard<std::mutex> lock(Mutex);
    Released = true;
    Changed.notify_all();
  }
};

TResolveFunction Through(const std::shared_ptr<BlockingResolver>& resolver) {
  return [resolver](const std::string& host) { return resolver->Resolve(host); };
}

// Waits (a bounded time) until no worker runs.
bool AllEnded(const TBoundedLookup& lookup) {
  for (int i = 0; i < 500 && lookup.Running() != 0; ++i) std::this_thread::sleep_for(10ms);
  return lookup.Running() == 0;
}

TEST(BoundedLookup, AnswersFailuresAndLiteralsComeBackAsTheyAre) {
  const auto resolver = std::make_shared<BlockingResolver>();
  TBoundedLookup lookup(Through(resolver), 2000, 2);
  const TLookup quick = lookup.Resolve("quick.example");
  ASSERT_EQ(quick.Addresses.size(), 1u);
  EXPECT_EQ(platform::FormatAddress(quick.Addresses[0]), "192.0.2.1");
  const TLookup none = lookup.Resolve("nowhere.invalid");
  EXPECT_TRUE(none.Addresses.empty());
  EXPECT_EQ(none.ErrorText, "Host not found: nowhere.invalid");
  // A literal needs no lookup and no worker.
  const TLookup literal = lookup.Resolve("[2001:db8::1]");
  ASSERT_EQ(literal.Addresses.size(), 1u);
  EXPECT_EQ(platform::FormatAddress(literal.Addresses[0]), "2001:db8::1");
  EXPECT_EQ(resolver->Calls, 2);
  EXPECT_TRUE(AllEnded(lookup));
}

TEST(BoundedLookup, AResolverThatBlocksIsAbandonedAtTheDeadline) {
  const auto resolver = std::make_shared<BlockingResolver>();
  {
    TBoundedLookup lookup(Through(resolver), 200, 2);
    const auto start = std::chrono::steady_clock::now();
    const TLookup slow = lookup.Resolve("slow.example");
    const auto waited = std::chrono::steady_clock::now() - start;
    EXPECT_TRUE(slow.Addresses.empty());
    EXPECT_EQ(slow.ErrorText, "the name lookup took longer than 200 ms");
    EXPECT_GE(waited, 190ms);
    EXPECT_LT(waited, 5s) << "the lookup was not abandoned at its deadline";
    EXPECT_EQ(lookup.Running(), 1);
    // The lookup object and the request are gone before the worker ends.
  }
  resolver->Release();
  // The worker ends on its own state only; let it run out before the resolver goes.
  for (int i = 0; i < 500; ++i) {
    std::this_thread::sleep_for(10ms);
    if (resolver.use_count() == 1) break;
  }
  EXPECT_EQ(resolver.use_count(), 1) << "the abandoned worker did not end";
}

TEST(BoundedLookup, NoMoreLookupsRunAtOnceThanAllowed) {
  const auto resolver = std::make_shared<BlockingResolver>();
  TBoundedLookup lookup(Through(resolver), 100, 2);
  EXPECT_TRUE(lookup.Resolve("slow1.example").Addresses.empty());
  EXPECT_TRUE(lookup.Resolve("slow2.example").Addresses.empty());
  EXPECT_EQ(lookup.Running(), 2);
  // Two abandoned workers still run: the next lookup is refused at once.
  const auto start = std::chrono::steady_clock::now();
  const TLookup refused = lookup.Resolve("quick.example");
  EXPECT_LT(std::chrono::steady_clock::now() - start, 90ms);
  EXPECT_TRUE(refused.Addresses.empty());
  EXPECT_EQ(refused.ErrorText, "too many name lookups are still running");
  EXPECT_EQ(resolver->Calls, 2);
  resolver->Release();
  ASSERT_TRUE(AllEnded(lookup));
  EXPECT_EQ(lookup.Resolve("quick.example").Addresses.size(), 1u);
}

// One caller's requests for a name that resolves slowly, one after another:
// each is abandoned at its deadline and its worker runs on, but the caller
// holds no more than its own share; another caller still gets a lookup, and
// the service's own lookups count in the total only.
TEST(BoundedLookup, OneCallerCannotHoldEveryLookup) {
  const auto resolver = std::make_shared<BlockingResolver>();
  TBoundedLookup lookup(Through(resolver), 500, 4, 2);
  const std::string caller = "S-1-5-21-1-2-3-1001";
  for (int i = 0; i < 4; ++i) lookup.ResolveFor(caller, "slow" + std::to_string(i) + ".example");
  EXPECT_EQ(lookup.Running(caller), 2);
  EXPECT_EQ(lookup.Running(), 2);
  EXPECT_EQ(resolver->Calls, 2) << "the caller's lookups beyond its share were started";
  const TLookup refused = lookup.ResolveFor(caller, "quick.example");
  EXPECT_TRUE(refused.Addresses.empty());
  EXPECT_EQ(refused.ErrorText, "too many of this caller's name lookups are still running");
  // Another user, unidentified callers (one between them), and the service itself.
  EXPECT_EQ(lookup.ResolveFor("S-1-5-21-1-2-3-1002", "quick.example").Addresses.size(), 1u);
  EXPECT_EQ(lookup.ResolveFor("", "quick.example").Addresses.size(), 1u);
  EXPECT_EQ(lookup.Resolve("quick.example").Addresses.size(), 1u);
  // The total still holds: two more stuck lookups of others fill it.
  lookup.ResolveFor("S-1-5-21-1-2-3-1002", "slow-a.example");
  lookup.Resolve("slow-b.example");
  EXPECT_EQ(lookup.Running(), 4);
  EXPECT_EQ(lookup.ResolveFor("S-1-5-21-1-2-3-1003", "quick.example").ErrorText,
            "too many name lookups are still running");
  resolver->Release();
  ASSERT_TRUE(AllEnded(lookup));
  EXPECT_EQ(lookup.Running(caller), 0);
  EXPECT_EQ(lookup.ResolveFor(caller, "quick.example").Addresses.size(), 1u);
}

}  // namespace
}  // namespace horalink::time_service
