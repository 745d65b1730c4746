// TIdSNTP end to end: against a scripted server on loopback, and over a replaying network for its waits.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <utility>
#include <vector>

#include "platform/byte_order.h"
#include "platform/exception.h"
#include "platform/system_services.h"
#include "sntp/ntp_timestamp.h"
#include "sntp/sntp_client.h"
#include "support/fake_system_clock.h"
#include "support/ntp_test_times.h"
#include "support/replay_network.h"
#include "support/scripted_sntp_server.h"

namespace horalink {
namespace {

using platform::NetworkToHost32;
using testing::FakeSystemClock;
using testing::ReplayNetwork;
using testing::ScriptedSntpServer;
using testing::TScriptedReply;
using testing::TScriptedTimestamp;

using testing::FractionForMs;
using testing::kNoon;
using testing::NtpSecondsOf;
constexpr double kDay = testing::kSecondsPerDay;

class SntpClientTest : public ::testing::Test {
 protected:
  std::unique_ptr<platform::INetwork> network_ = platform::CreateNetwork();
  ScriptedSntpServer server_ {*network_};
  FakeSystemClock clock_;

  std::unique_ptr<TIdSNTP> NewClient(int timeout_ms = 2000) {
    auto client = std::make_unique<TIdSNTP>(*network_, clock_, clock_);
    client->Host = "127.0.0.1";
    client->Port = server_.Port();
    client->ReceiveTimeout = timeout_ms;
    return client;
  }

  // A good reply stamped at fixed times: received 10.050 s and sent 10.060 s
  // after kNoon, server time.
  static TScriptedReply FixedReply() { return testing::WorkedExampleReply(); }
};

TEST_F(SntpClientTest, WorkedExampleOffsetDelayAndNewClock) {
  server_.SetReply(FixedReply());
  clock_.Readings = {kNoon, kNoon + 0.100 / kDay};
  auto client = NewClient();

  ASSERT_TRUE(client->SyncClock());
  // Off by the microsecond that the request's random bits occupy and the
  // scripted times' own rounding (about a microsecond each); the day counts
  // add theirs.
  EXPECT_NEAR(client->Precise.DelaySeconds, 0.090, 2.5e-6);
  EXPECT_NEAR(client->Precise.OffsetSeconds, 10.005, 2.5e-6);
  EXPECT_NEAR(client->RoundTripDelay * kDay, 0.090, 3e-6);
  EXPECT_NEAR(client->ClockOffset * kDay, 10.005, 3e-6);
  EXPECT_NEAR((client->TransmitTimestamp - kNoon) * kDay, 10.060, 3e-6);
  EXPECT_NEAR((client->OriginateTimestamp - kNoon) * kDay, 0.0, 3e-6);
  ASSERT_EQ(clock_.TimesSet.size(), 2u);  // set twice, for the daylight-saving state
  EXPECT_EQ(clock_.TimesSet[0], clock_.TimesSet[1]);
  const TSystemTime set = clock_.TimesSet[0];
  EXPECT_EQ((TSystemTime {2026, 6, 1, 15, 12, 0, 10, 95}), set);
}

TEST_F(SntpClientTest, QueryTimeReturnsTheServersTransmitTime) {
  server_.SetReply(FixedReply());
  clock_.Readings = {kNoon, kNoon + 0.100 / kDay};
  auto client = NewClient();
  EXPECT_NEAR((client->QueryTime() - kNoon) * kDay, 10.060, 1e-6);
  EXPECT_TRUE(clock_.TimesSet.empty());
}

TEST_F(SntpClientTest, ZeroHoldSetsDestinationPlusOffset) {
  TScriptedReply r = FixedReply();
  r.Transmit = r.Receive;
  server_.SetReply(r);
  clock_.Readings = {kNoon, kNoon + 0.100 / kDay};
  auto client = NewClient();
  ASSERT_TRUE(client->SyncClock());
  const TLocalDateTime expected = client->DestinationTimestamp + client->ClockOffset;
  EXPECT_NEAR(EncodeDateTime(clock_.TimesSet.at(0)), expected, 0.5 / 86400000.0);
}

// A client made without the privilege (the sampler's) measures as any other
// and never reaches the clock, nor the privilege's steps.
TEST_F(SntpClientTest, AClientWithoutThePrivilegeMeasuresButSetsNothing) {
  server_.SetReply(FixedReply());
  clock_.Readings = {kNoon, kNoon + 0.100 / kDay};
  TIdSNTP client(*network_, clock_);
  client.Host = "127.0.0.1";
  client.Port = server_.Port();
  client.ReceiveTimeout = 2000;
  EXPECT_FALSE(client.SyncClock());
  EXPECT_EQ(client.LastOutcome(), TQueryOutcome::Usable);
  EXPECT_NEAR(client.Precise.OffsetSeconds, 10.005, 2.5e-6);
  EXPECT_TRUE(clock_.TimesSet.empty());
  EXPECT_TRUE(clock_.Calls.empty());
}

// What reaches the server is the clock's reading with fresh random bits.
TEST_F(SntpClientTest, RequestCarriesTheClockReadingAndFreshRandomBits) {
  clock_.Now = kNoon + 0.123 / kDay;
  auto client = NewClient();
  client->QueryTime();
  client->QueryTime();
  const auto requests = server_.Requests();
  ASSERT_EQ(requests.size(), 2u);
  for (const std::string& request : requests) {
    ASSERT_EQ(request.size(), 48u);
    TNTPGram gram;
    ReadGram(gram, request);
    EXPECT_EQ(gram.LiVnMode, 0x1B);
    EXPECT_EQ(NetworkToHost32(gram.TransmitSeconds), NtpSecondsOf(kNoon));
    // Stamped to the microsecond; only the bits below it are random.
    EXPECT_EQ(static_cast<uint64_t>(NetworkToHost32(gram.TransmitFraction)) * 1000000 / (1ULL << 32), 123000u);
  }
  EXPECT_NE(requests[0], requests[1]);
}

// A few replies end to end; the verdict table itself runs without a socket.
// Any reply of 48 bytes or more fills the values; only a usable one sets the clock.
TEST_F(SntpClientTest, RepliesOfAFullHeaderAreJudgedAndFillTheValues) {
  struct Case {
    const char* name;
    void (*script)(TScriptedReply&);
    bool validate_stratum;
    TReplyVerdict verdict;
  };
  const Case cases[] = {
      {"good reply", [](TScriptedReply&) {}, true, TReplyVerdict::Usable},
      {"68 bytes", [](TScriptedReply& r) { r.Length = 68; }, true, TReplyVerdict::Usable},
      {"leap alarm", [](TScriptedReply& r) { r.LiVnMode = 0xE4; }, true, TReplyVerdict::LeapAlarm},
      {"stratum 0: a kiss", [](TScriptedReply& r) { r.Stratum = 0; }, true, TReplyVerdict::KissOfDeath},
      {"stratum 16", [](TScriptedReply& r) { r.Stratum = 16; }, true, TReplyVerdict::BadStratum},
      {"stratum 0, not validated", [](TScriptedReply& r) { r.Stratum = 0; }, false, TReplyVerdict::Usable},
      {"originate not ours", [](TScriptedReply& r) { r.Originate = TScriptedTimestamp {1, 2}; }, true,
       TReplyVerdict::OriginMismatch},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TScriptedReply reply;
    c.script(reply);
    server_.SetReply(reply);
    const bool usable = c.verdict == TReplyVerdict::Usable;
    auto client = NewClient();
    client->ValidateStratum = c.validate_stratum;
    const TLocalDateTime result = client->QueryTime();
    EXPECT_EQ(client->LastVerdict(), c.verdict);
    EXPECT_EQ(result != 0, usable);
    EXPECT_NE(client->DestinationTimestamp, 0);
    EXPECT_NE(client->ReceiveTimestamp, 0);
    EXPECT_NE(client->TransmitTimestamp, 0);

    clock_.Calls.clear();
    EXPECT_EQ(client->SyncClock(), usable);
    EXPECT_EQ(clock_.Calls.empty(), !usable);
  }
}

// Replies that never reach the checks: the values keep what they held.
TEST_F(SntpClientTest, NoReplyOrShortReplyReturnsZeroAndKeepsTheValues) {
  struct Case {
    const char* name;
    void (*script)(TScriptedReply&);
    TQueryOutcome outcome;
  };
  const Case cases[] = {
      {"silent", [](TScriptedReply& r) { r.Answer = false; }, TQueryOutcome::NoReply},
      {"47 bytes", [](TScriptedReply& r) { r.Length = 47; }, TQueryOutcome::ShortReply},
      {"1 byte", [](TScriptedReply& r) { r.Length = 1; }, TQueryOutcome::ShortReply},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TScriptedReply reply;
    c.script(reply);
    server_.SetReply(reply);
    auto client = NewClient(100);
    EXPECT_EQ(client->QueryTime(), 0);
    EXPECT_EQ(client->LastOutcome(), c.outcome);
    EXPECT_EQ(client->DestinationTimestamp, 0);
    EXPECT_EQ(client->ClockOffset, 0);
    EXPECT_EQ(client->TransmitTimestamp, 0);
    EXPECT_FALSE(client->SyncClock());
    EXPECT_TRUE(clock_.Calls.empty());
  }
}

TEST_F(SntpClientTest, ShortReplyAfterAGoodOneKeepsTheEarlierValues) {
  auto client = NewClient();
  ASSERT_NE(client->QueryTime(), 0);
  const double offset = client->ClockOffset;
  const TLocalDateTime destination = client->DestinationTimestamp;
  TScriptedReply reply;
  reply.Length = 47;
  server_.SetReply(reply);
  clock_.Now += 1.0;
  EXPECT_EQ(client->QueryTime(), 0);
  EXPECT_EQ(client->ClockOffset, offset);
  EXPECT_EQ(client->DestinationTimestamp, destination);
}

// Datagrams from the server's address and port that answer no request of
// ours (a forger's, who guesses the port) are dropped, and the client waits
// on for the real reply; a flood ends the wait after kMaxDatagramsPerQuery.
TEST_F(SntpClientTest, ForgedDatagramsBeforeTheRealReplyAreDropped) {
  struct Case {
    const char* name;
    int forged, short_ones;
    uint8_t forged_stratum;
    bool answer;
    TQueryOutcome outcome;
  };
  const Case cases[] = {
      {"one forged reply first", 1, 0, 2, true, TQueryOutcome::Usable},
      {"forged and short ones first", 3, 2, 2, true, TQueryOutcome::Usable},
      {"a forged kiss first", 1, 0, 0, true, TQueryOutcome::Usable},
      // Only forgeries: judged as the last one seen, once the wait is over.
      {"forged only, server silent", 2, 0, 2, false, TQueryOutcome::Unusable},
      {"a flood beyond the bound", kMaxDatagramsPerQuery + 8, 0, 2, true, TQueryOutcome::Unusable},
  };
  // The local clock reads the real time, as the scripted server's does.
  clock_.Now = testing::RealNtpSecondsNow() / kDay + 2.0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TScriptedReply reply;
    reply.ForgedBefore = c.forged;
    reply.ForgedShort = c.short_ones;
    reply.ForgedStratum = c.forged_stratum;
    reply.Answer = c.answer;
    server_.SetReply(reply);
    auto client = NewClient(c.answer ? 2000 : 300);
    const bool usable = client->QueryTime() != 0;
    EXPECT_EQ(client->LastOutcome(), c.outcome);
    EXPECT_EQ(usable, c.outcome == TQueryOutcome::Usable);
    if (usable) {
      EXPECT_NEAR(client->Precise.OffsetSeconds, 0.0, 0.5);  // the real reply's, not the forger's time
    } else {
      EXPECT_EQ(client->LastVerdict(), TReplyVerdict::OriginMismatch);
    }
  }
}

// The wait asked of the transport: ReceiveTimeout, or one second for 0 or less.
TEST(SntpClientOverReplayingNetwork, TimeoutOfZeroOrLessWaitsOneSecond) {
  for (const auto& [timeout, wait] : {std::pair {0, 1000}, std::pair {-1, 1000}, std::pair {250, 250}}) {
    ReplayNetwork network;
    FakeSystemClock clock;
    TIdSNTP client(network, clock, clock);
    client.Host = "127.0.0.1";
    client.ReceiveTimeout = timeout;
    EXPECT_EQ(client.QueryTime(), 0) << timeout;
    EXPECT_EQ(client.LastOutcome(), TQueryOutcome::NoReply) << timeout;
    EXPECT_EQ(network.Waits, std::vector<int> {wait}) << timeout;
  }
}

// IsReplyUnusable judges a reply against the last request the client sent.
TEST(SntpClientOverReplayingNetwork, IsReplyUnusableKnowsTheLastRequest) {
  ReplayNetwork network;
  FakeSystemClock clock;
  TIdSNTP client(network, clock, clock);
  client.Host = "127.0.0.1";
  client.QueryTime();
  ASSERT_EQ(network.Requests.size(), 1u);
  TNTPGram reply;
  ReadGram(reply, network.Requests[0]);
  reply.LiVnMode = 0x24;
  reply.Stratum = 2;
  reply.OriginateSeconds = reply.TransmitSeconds;
  reply.OriginateFraction = reply.TransmitFraction;
  EXPECT_FALSE(client.IsReplyUnusable(reply));
  reply.OriginateFraction ^= 1;
  EXPECT_TRUE(client.IsReplyUnusable(reply));
}

TEST_F(SntpClientTest, PortOutsideTheRangeIsATransportError) {
  for (int port : {0, -1, 65536, 123 + 65536}) {
    auto client = NewClient();
    client->Port = port;
    try {
      client->QueryTime();
      ADD_FAILURE() << "no exception for port " << port;
    } catch (const EIdException& e) {
      EXPECT_NE(e.Message().find(std::to_string(port)), std::string::npos) << e.Message();
    }
  }
  EXPECT_TRUE(server_.Requests().empty());
}

TEST_F(SntpClientTest, TimeZoneFailurePassesOutBeforeAnythingIsSent) {
  clock_.TimeZone.State = platform::kTimeZoneIdInvalid;
  clock_.TimeZone.LastError = 5;
  auto client = NewClient();
  EXPECT_THROW(client->SyncClock(), EIdException);
  EXPECT_TRUE(server_.Requests().empty());
  EXPECT_TRUE(clock_.Calls.empty());
}

// After 2036-02-07 the server's seconds wrap; the exchange still works.
TEST_F(SntpClientTest, WorksAcrossTheNtpEraWrap) {
  const TLocalDateTime after_wrap = 2.0 + (4294967296.0 + 86400.0) / kDay;  // 2036-02-08 06:28:16 UTC
  clock_.Readings = {after_wrap, after_wrap + 0.020 / kDay};
  TScriptedReply reply;
  reply.Receive = TScriptedTimestamp {86400 + 5, 0};
  reply.Transmit = TScriptedTimestamp {86400 + 5, FractionForMs(10)};
  server_.SetReply(reply);
  auto client = NewClient();
  ASSERT_TRUE(client->SyncClock());
  EXPECT_NEAR(client->ClockOffset * kDay, 4.995, 1e-3);
  EXPECT_NEAR(client->RoundTripDelay * kDay, 0.010, 1e-3);
  const TSystemTime set = clock_.TimesSet.at(0);
  EXPECT_EQ(set.Year, 2036);
  EXPECT_EQ(set.Month, 2);
  EXPECT_EQ(set.Day, 8);
  EXPECT_EQ(set.Second, 21);
}

// The clock is changed with the privilege enabled around it.
TEST(SetLocalClock, PrivilegeSequence) {
  struct Case {
    const char* name;
    bool nt, opens, enables, sets;
    bool result;
    std::vector<std::string> calls;
  };
  const Case cases[] = {
      {"NT, all well", true, true, true, true, true, {"Open", "Lookup", "Enable", "Set", "Set", "Restore", "Close"}},
      {"NT, token refused", true, false, true, true, false, {"Open"}},
      {"NT, privilege refused", true, true, false, true, false, {"Open", "Lookup", "Enable", "Close"}},
      {"NT, SetLocalTime fails", true, true, true, false, false, {"Open", "Lookup", "Enable", "Set", "Restore", "Close"}},
      {"consumer family", false, false, false, true, true, {"Set", "Set"}},
      {"consumer family, SetLocalTime fails", false, false, false, false, false, {"Set"}},
  };
  for (const Case& c : cases) {
    FakeSystemClock clock;
    clock.NtFamily = c.nt;
    clock.TokenOpens = c.opens;
    clock.PrivilegeEnables = c.enables;
    clock.SetSucceeds = c.sets;
    EXPECT_EQ(SetLocalClock(46188.5, clock, clock), c.result) << c.name;
    EXPECT_EQ(clock.Calls, c.calls) << c.name;
  }
}

TEST(SetLocalClock, RoundsToTheNearestMillisecond) {
  FakeSystemClock clock;
  // 23:59:59.9996 rounds up into the next day.
  ASSERT_TRUE(SetLocalClock(46188.0 + (86400000.0 - 0.4) / 86400000.0, clock, clock));
  EXPECT_EQ(clock.TimesSet.at(0), (TSystemTime {2026, 6, 2, 16, 0, 0, 0, 0}));
  ASSERT_TRUE(SetLocalClock(46188.5 + 1.4 / 86400000.0, clock, clock));
  EXPECT_EQ(clock.TimesSet.at(2).Milliseconds, 1);
}

}  // namespace
}  // namespace horalink
