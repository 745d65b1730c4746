// The service's real exchange: TIdSNTP against a scripted server on loopback, with a fake clock.
#include <gtest/gtest.h>

#include <memory>

#include "platform/system_services.h"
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
using testing::ScriptedSntpServer;
using testing::TScriptedReply;
using testing::kNoon;
// Checks what an exchange reports and whether it touches the clock. The fixture puts server and
// exchanger on one network; a test scripts the server's reply and the clock's readings, runs the
// exchange, then compares the returned reply with the times the fake clock recorded. The last test
// uses a replay network instead, where the waits asked for can be read back.
constexpr double kDay = testing::kSecondsPerDay;

class SntpExchangerTest : public ::testing::Test {
 protected:
  // Declared first because the server and the exchanger are built from *network_; it is also
  // destroyed after them.
  std::unique_ptr<platform::INetwork> network_ = platform::CreateNetwork();
  ScriptedSntpServer server_ {*network_};
  FakeSystemClock clock_;
  TSntpExchanger exchanger_ {*network_, clock_};

  TSyncReply Exchange(int timeout_ms = 2000) { return exchanger_.Exchange({"127.0.0.1", server_.Port(), timeout_ms}); }

  // The request leaves at noon and its reply arrives 100 ms later; the
  // server stamps 10.050 s and 10.060 s after noon: offset 10.005 s, delay 0.090 s.
  TScriptedReply TenSecondsAhead() {
    // Readings are in days, so 100 ms is 0.100 / kDay: the first is for the request leaving, the
    // second for the reply arriving.
    clock_.Readings = {kNoon, kNoon + 0.100 / kDay};
    return testing::WorkedExampleReply();
  }
};

TEST_F(SntpExchangerTest, ClockSetGivesOffsetAndDelayInSeconds) {
  server_.SetReply(TenSecondsAhead());
  const TSyncReply reply = Exchange();
  ASSERT_TRUE(reply.Ok);
  EXPECT_NEAR(reply.OffsetSeconds, 10.005, 1e-6);
  EXPECT_NEAR(reply.DelaySeconds, 0.090, 1e-6);
  // Fatal on failure, since the next line reads element 0.
  ASSERT_FALSE(clock_.TimesSet.empty());
  // The third field is the day of the week: 15 June 2026 is a Monday, 1.
  EXPECT_EQ(clock_.TimesSet[0], (TSystemTime {2026, 6, 1, 15, 12, 0, 10, 95}));
  EXPECT_EQ(server_.Requests().size(), 1u);
}

// Each case spoils one thing in an otherwise good exchange, so the refusal can only come from
// that.
TEST_F(SntpExchangerTest, EachWayOfNotSettingTheClockHasItsRefusal) {
  struct TCase {
    const char* Name;
    bool Answer;
    size_t Length;
    // Leap indicator in the top two bits, then version and mode, three bits each: 0x24 is 0, 4, 4
    // and 0xE4 is 3, 4, 4.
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
    // Called for every case, as it also loads the clock's two readings afresh.
    TScriptedReply script = TenSecondsAhead();
    script.Answer = c.Answer;
    script.Length = c.Length;
    script.LiVnMode = c.LiVnMode;
    server_.SetReply(script);
    clock_.SetSucceeds = c.ClockSets;
    clock_.TimesSet.clear();
    // A short wait, because the case without a reply has to sit it out.
    const TSyncReply reply = Exchange(200);
    EXPECT_FALSE(reply.Ok) << c.Name;
    EXPECT_EQ(reply.Reason, c.Reason) << c.Name;
    if (c.ClockSets) {
      EXPECT_TRUE(clock_.TimesSet.empty()) << c.Name;  // a clock that would have taken it
    }
  }
}

// Skips the fixture's helper, which would fill in the scripted server's port.
TEST_F(SntpExchangerTest, ATransportErrorIsANetworkError) {
  // Port 0 is refused by the transport before anything is sent.
  const TSyncReply reply = exchanger_.Exchange({"127.0.0.1", 0, 1000});
  EXPECT_FALSE(reply.Ok);
  EXPECT_EQ(reply.Reason, TRefusal::NetworkError);
  EXPECT_TRUE(clock_.TimesSet.empty());
}

TEST(SntpExchangerWait, TheWaitForAReplyIsCappedAndZeroKeepsTheClientsOwnBound) {
  const struct {
    int Asked;
    int Waited;
  } cases[] = {{2000, 2000}, {kMaxReplyWaitMs, kMaxReplyWaitMs}, {2147483647, kMaxReplyWaitMs}, {0, 1000}};
  for (const auto& c : cases) {
    testing::ReplayNetwork silent;  // every receive comes back empty at once
    FakeSystemClock clock;
    TSntpExchanger exchanger(silent, clock);
    EXPECT_EQ(exchanger.Exchange({"127.0.0.1", 123, c.Asked}).Reason, TRefusal::NoReply);
    // One wait also shows that an empty receive is not tried again.
    ASSERT_EQ(silent.Waits.size(), 1u);
    EXPECT_EQ(silent.Waits[0], c.Waited) << c.Asked;
  }
}

}  // namespace
}  // namespace horalink::time_service
