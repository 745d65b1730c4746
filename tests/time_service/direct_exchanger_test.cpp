// The service's real exchange: the server's address checked, the step bounded, the wait capped, one set at a time.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/byte_order.h"
#include "platform/system_services.h"
#include "sntp/ntp_gram.h"
#include "support/fake_system_clock.h"
#include "support/ntp_test_times.h"
#include "support/replay_network.h"
#include "support/scripted_sntp_server.h"
#include "time_service/sntp_exchanger.h"

namespace horalink::time_service {
namespace {

using platform::TRefusal;
using platform::TSyncReply;
using testing::FakeSystemClock;
using testing::ReplayNetwork;
using testing::ScriptedSntpServer;
using testing::TScriptedReply;
using testing::TScriptedTimestamp;
using testing::kNoon;
constexpr double kDay = testing::kSecondsPerDay;

constexpr uint32_t Ip(uint32_t a, uint32_t b, uint32_t c, uint32_t d) { return a << 24 | b << 16 | c << 8 | d; }

// The scripted server runs on loopback, which the exchanger uses only when allowed.
constexpr TExchangeLimits kLocalAllowed {true, platform::kDefaultMaxCorrectionSeconds};

class SntpExchangerTest : public ::testing::Test {
 protected:
  std::unique_ptr<platform::INetwork> network_ = platform::CreateNetwork();
  ScriptedSntpServer server_ {*network_};
  FakeSystemClock clock_;
  TSntpExchanger exchanger_ {*network_, clock_};

  TSyncReply Exchange(const TExchangeLimits& limits = kLocalAllowed, int timeout_ms = 2000) {
    return exchanger_.Exchange({"127.0.0.1", server_.Port(), timeout_ms}, limits);
  }

  // The request leaves at noon and its reply arrives 100 ms later; the
  // server stamps its receipt and reply offset + 50 ms after noon, server
  // time: the offset is offset_seconds (whole milliseconds), the delay 0.1 s.
  TScriptedReply OffsetBy(double offset_seconds) {
    clock_.Readings = {kNoon, kNoon + 0.100 / kDay};
    const long long ms = std::llround((offset_seconds + 0.050) * 1000.0);
    const long long whole = ms >= 0 ? ms / 1000 : -((-ms + 999) / 1000);
    const TScriptedTimestamp stamp {static_cast<uint32_t>(testing::NtpSecondsOf(kNoon) + whole),
                                    testing::FractionForMs(static_cast<int>(ms - whole * 1000))};
    TScriptedReply reply;
    reply.Receive = stamp;
    reply.Transmit = stamp;
    return reply;
  }
};

TEST_F(SntpExchangerTest, ClockSetGivesOffsetAndDelayInSeconds) {
  // The worked example: the server stamps 10.050 s and 10.060 s after noon.
  clock_.Readings = {kNoon, kNoon + 0.100 / kDay};
  server_.SetReply(testing::WorkedExampleReply());
  const TSyncReply reply = Exchange();
  ASSERT_TRUE(reply.Ok);
  EXPECT_NEAR(reply.OffsetSeconds, 10.005, 1e-6);
  EXPECT_NEAR(reply.DelaySeconds, 0.090, 1e-6);
  ASSERT_FALSE(clock_.TimesSet.empty());
  // OriginateTimestamp + ClockOffset + RoundTripDelay, as TIdSNTP::SyncClock sets it.
  EXPECT_EQ(clock_.TimesSet[0], (TSystemTime {2026, 6, 1, 15, 12, 0, 10, 95}));
  EXPECT_EQ(server_.Requests().size(), 1u);
}

TEST_F(SntpExchangerTest, EachWayOfNotSettingTheClockHasItsRefusal) {
  struct TCase {
    const char* Name;
    bool Answer;
    size_t Length;
    uint8_t LiVnMode;
    bool ClockSets;
    TRefusal Reason;
  };
  const TCase cases[] = {
      {"no reply", false, 48, 0x24, true, TRefusal::NoReply},
      {"47 bytes", true, 47, 0x24, true, TRefusal::ShortReply},
      {"leap alarm", true, 48, 0xE4, true, TRefusal::UnusableReply},
      {"clock refuses", true, 48, 0x24, false, TRefusal::ClockNotSet},
  };
  for (const TCase& c : cases) {
    TScriptedReply script = OffsetBy(10);
    script.Answer = c.Answer;
    script.Length = c.Length;
    script.LiVnMode = c.LiVnMode;
    server_.SetReply(script);
    clock_.SetSucceeds = c.ClockSets;
    clock_.TimesSet.clear();
    const TSyncReply reply = Exchange(kLocalAllowed, 200);
    EXPECT_FALSE(reply.Ok) << c.Name;
    EXPECT_EQ(reply.Reason, c.Reason) << c.Name;
    if (c.ClockSets) {
      EXPECT_TRUE(clock_.TimesSet.empty()) << c.Name;  // a clock that would have taken it
    }
  }
}

TEST_F(SntpExchangerTest, TheStepIsBoundedByMaxCorrectionSeconds) {
  constexpr double kTenYears = 10 * 365 * kDay;
  constexpr uint32_t kDefault = platform::kDefaultMaxCorrectionSeconds;
  const struct {
    double Offset;
    uint32_t Bound;
    bool Sets;
  } cases[] = {
      {3599.999, 3600, true},     // just under
      {3600, 3600, true},         // at the bound
      {3600.001, 3600, false},    // just over
      {-3600, 3600, true},        // behind, at the bound
      {-3600.001, 3600, false},   // behind, just over
      {0.5, 1, true},
      {-kTenYears, 0, true},      // 0: no bound
      {kDay, kDefault, true},     // 48 h by default
      {-3 * kDay, kDefault, false},
  };
  for (const auto& c : cases) {
    server_.SetReply(OffsetBy(c.Offset));
    clock_.TimesSet.clear();
    const TSyncReply reply = Exchange({true, c.Bound});
    EXPECT_EQ(reply.Ok, c.Sets) << c.Offset << " s, bound " << c.Bound;
    EXPECT_EQ(clock_.TimesSet.empty(), !c.Sets) << c.Offset << " s, bound " << c.Bound;
    if (c.Sets) {
      EXPECT_NEAR(reply.OffsetSeconds, c.Offset, 1e-3);
    } else {
      EXPECT_EQ(reply.Reason, TRefusal::TooFar) << c.Offset << " s, bound " << c.Bound;
    }
  }
}

// A usable reply for ReplayNetwork, the server's time that of the fake clock.
std::string ReplyAtClockTime(const FakeSystemClock& clock) {
  TNTPGram gram;
  gram.LiVnMode = 0x24;
  gram.Stratum = 2;
  gram.ReceiveSeconds = gram.TransmitSeconds = platform::HostToNetwork32(testing::NtpSecondsOf(clock.Now));
  std::string bytes;
  WriteGram(gram, bytes);
  return bytes;
}

TEST(SntpExchangerAddress, AnAddressAnyUserCouldAnswerOnIsRefusedUnlessLocalServersAreAllowed) {
  const uint32_t own = Ip(192, 168, 1, 10);
  const struct {
    const char* Name;
    uint32_t Address;
    bool Local;
  } cases[] = {
      {"a name for loopback", Ip(127, 0, 0, 1), true},
      {"a name for another loopback address", Ip(127, 5, 6, 7), true},
      {"a name for this PC's own address", own, true},
      {"a name for a link-local address", Ip(169, 254, 10, 20), true},
      {"a name for another machine", Ip(192, 168, 1, 11), false},
  };
  for (const auto& c : cases) {
    for (bool allowed : {false, true}) {
      ReplayNetwork network;
      FakeSystemClock clock;
      network.Names["ntp.example"] = {c.Address};
      network.OwnAddresses = {Ip(127, 0, 0, 1), own};
      network.EchoOrigin = true;
      network.Reply = ReplyAtClockTime(clock);
      TSntpExchanger exchanger(network, clock);
      const TSyncReply reply = exchanger.Exchange({"ntp.example", 123, 1000}, {allowed, 0});
      const bool refused = c.Local && !allowed;
      EXPECT_EQ(reply.Ok, !refused) << c.Name << (allowed ? ", allowed" : "");
      if (refused) {
        EXPECT_EQ(reply.Reason, TRefusal::LocalServer) << c.Name;
        EXPECT_TRUE(network.Requests.empty()) << c.Name << ": something was sent";
        EXPECT_TRUE(clock.TimesSet.empty()) << c.Name;
      } else {
        EXPECT_EQ(network.SentTo, std::vector<uint32_t> {c.Address}) << c.Name;
      }
    }
  }
}

TEST(SntpExchangerAddress, TheNameIsResolvedOnceAndTheAddressCheckedIsTheOneQueried) {
  // The name's address changes to loopback after the first lookup, as a
  // name whose owner answers DNS with a short lifetime could.
  ReplayNetwork network;
  FakeSystemClock clock;
  network.Names["ntp.example"] = {Ip(198, 51, 100, 7), Ip(127, 0, 0, 1)};
  network.EchoOrigin = true;
  network.Reply = ReplyAtClockTime(clock);
  TSntpExchanger exchanger(network, clock);
  EXPECT_TRUE(exchanger.Exchange({"ntp.example", 123, 1000}, {false, 0}).Ok);
  EXPECT_EQ(std::count(network.Lookups.begin(), network.Lookups.end(), "ntp.example"), 1);
  EXPECT_EQ(network.SentTo, std::vector<uint32_t> {Ip(198, 51, 100, 7)});
}

TEST(SntpExchangerAddress, ANameThatDoesNotResolveOrASocketThatFailsIsANetworkError) {
  ReplayNetwork unresolved;
  unresolved.ResolveFails = true;
  FakeSystemClock clock;
  TSntpExchanger exchanger(unresolved, clock);
  EXPECT_EQ(exchanger.Exchange({"nowhere.invalid", 123, 1000}, {true, 0}).Reason, TRefusal::NetworkError);
  EXPECT_TRUE(unresolved.Requests.empty());

  // Port 0 never comes from a request (it is malformed); the transport refuses it all the same.
  ReplayNetwork network;
  TSntpExchanger other(network, clock);
  EXPECT_EQ(other.Exchange({"127.0.0.1", 0, 1000}, {true, 0}).Reason, TRefusal::NetworkError);
  EXPECT_TRUE(network.Requests.empty());
  EXPECT_TRUE(clock.TimesSet.empty());
}

TEST(SntpExchangerWait, TheWaitForAReplyIsCappedAndZeroWaitsTheDefault) {
  const struct {
    int Asked;
    int Waited;
  } cases[] = {{2000, 2000},
               {platform::kServiceMaxReplyWaitMs, platform::kServiceMaxReplyWaitMs},
               {platform::kServiceMaxReplyWaitMs + 1, platform::kServiceMaxReplyWaitMs},
               {2147483647, platform::kServiceMaxReplyWaitMs},
               {0, platform::kDefaultExchangeWaitMs}};
  for (const auto& c : cases) {
    ReplayNetwork silent;  // every receive comes back empty at once
    FakeSystemClock clock;
    TSntpExchanger exchanger(silent, clock);
    EXPECT_EQ(exchanger.Exchange({"127.0.0.1", 123, c.Asked}, {true, 0}).Reason, TRefusal::NoReply);
    ASSERT_EQ(silent.Waits.size(), 1u);
    EXPECT_EQ(silent.Waits[0], c.Waited) << c.Asked;
  }
}

// A clock whose setting waits (a bounded time) for a second setter to come
// in, and counts the most setters in at once.
class OverlapClock final : public platform::ISystemClock {
 public:
  std::atomic<int> MostAtOnce {0};
  std::atomic<int> Sets {0};

  TLocalDateTime ReadLocalTime() override { return kNoon; }
  platform::TTimeZoneReading ReadTimeZone() override { return {}; }
  std::string SystemErrorText(uint32_t) override { return {}; }
  bool IsNtFamily() override { return false; }
  bool OpenProcessToken() override { return true; }
  void LookupSystemTimePrivilege() override {}
  bool EnableSystemTimePrivilege() override { return true; }
  void RestorePrivileges() override {}
  void CloseToken() override {}
  bool CanEnableSystemTimePrivilege() override { return true; }
  bool SetLocalTime(const TSystemTime&) override {
    std::unique_lock<std::mutex> lock(mutex_);
    ++in_;
    MostAtOnce = std::max(MostAtOnce.load(), in_);
    changed_.notify_all();
    changed_.wait_for(lock, std::chrono::milliseconds(300), [this] { return in_ > 1; });
    --in_;
    ++Sets;
    return true;
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  int in_ = 0;
};

TEST(SntpExchangerSet, TwoExchangesAtOnceSetTheClockOneAfterTheOther) {
  std::unique_ptr<platform::INetwork> network = platform::CreateNetwork();
  ScriptedSntpServer server(*network);  // its real time is years from the fake clock's noon
  OverlapClock clock;
  TSntpExchanger exchanger(*network, clock);
  std::vector<TSyncReply> replies(2);
  std::vector<std::thread> threads;
  for (TSyncReply& reply : replies) {
    threads.emplace_back([&] { reply = exchanger.Exchange({"127.0.0.1", server.Port(), 2000}, {true, 0}); });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_TRUE(replies[0].Ok);
  EXPECT_TRUE(replies[1].Ok);
  EXPECT_EQ(clock.Sets, 4);  // each exchange sets twice (the daylight-saving repeat)
  EXPECT_EQ(clock.MostAtOnce, 1);
}

}  // namespace
}  // namespace horalink::time_service
