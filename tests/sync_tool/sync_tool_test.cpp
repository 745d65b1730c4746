// horalink-sync against a scripted server: what it prints and how it exits.
#include <gtest/gtest.h>

#include <regex>
#include <sstream>

#include "platform/system_services.h"
#include "support/fake_services.h"
#include "support/fake_system_clock.h"
#include "support/scripted_sntp_server.h"
#include "sync_tool/sync_tool.h"

namespace horalink::sync_tool {
namespace {

using testing::FakeSystemClock;
using testing::ScriptedSntpServer;
using testing::TScriptedReply;

class SyncToolTest : public ::testing::Test {
 protected:
  std::unique_ptr<platform::INetwork> network_ = platform::CreateNetwork();
  ScriptedSntpServer server_ {*network_};
  FakeSystemClock clock_;
  std::ostringstream out_, err_;

  int Run(std::vector<std::string> args) {
    out_.str("");
    err_.str("");
    TServerDefaults defaults;
    defaults.Port = server_.Port();  // the defaults point at the scripted server
    defaults.TimeoutMs = 300;
    return RunSyncTool(args, defaults, *network_, clock_, clock_, testing::kTestClockFloor, out_, err_);
  }
};

TEST_F(SyncToolTest, QueryPrintsTimeOffsetAndDelayWithoutSettingTheClock) {
  TScriptedReply reply;
  reply.ClockOffsetSeconds = 0;
  server_.SetReply(reply);
  EXPECT_EQ(Run({}), kExitUsable) << err_.str();
  EXPECT_NE(out_.str().find("Server:      127.0.0.1 (127.0.0.1) port " + std::to_string(server_.Port())),
            std::string::npos)
      << out_.str();
  EXPECT_NE(out_.str().find("Server time: 20"), std::string::npos) << out_.str();
  // Offset and round trip to the microsecond, and the samples taken: one,
  // since the fake clock stands still: a round trip of nothing pins the offset.
  EXPECT_TRUE(std::regex_search(out_.str(), std::regex("Offset:      [+-][0-9]+\\.[0-9]{6} s\n"))) << out_.str();
  EXPECT_TRUE(std::regex_search(out_.str(), std::regex("Round trip:  [0-9]+\\.[0-9]{6} s\n"))) << out_.str();
  EXPECT_NE(out_.str().find("Samples:     1\n"), std::string::npos) << out_.str();
  EXPECT_TRUE(clock_.Calls.empty());
}

TEST_F(SyncToolTest, SeveralServersAreTriedInOrderAndTheOneThatAnsweredIsNamed) {
  // Nothing answers on 127.0.0.2 at the scripted server's port.
  EXPECT_EQ(Run({"--server", "127.0.0.2", "--server", "127.0.0.1", "--timeout", "200"}), kExitUsable) << err_.str();
  EXPECT_EQ(server_.Requests().size(), 1u);
  EXPECT_NE(out_.str().find("Server:      127.0.0.1 (127.0.0.1)"), std::string::npos) << out_.str();

  // A list in one value, the silent server last: the first answers.
  EXPECT_EQ(Run({"--server", "127.0.0.1; 127.0.0.2"}), kExitUsable) << err_.str();
  EXPECT_EQ(server_.Requests().size(), 2u);
}

TEST_F(SyncToolTest, OptionsOverrideTheDefaults) {
  ScriptedSntpServer other(*network_);
  EXPECT_EQ(Run({"--server", "127.0.0.1", "--port", std::to_string(other.Port()), "--timeout", "500"}), kExitUsable);
  EXPECT_EQ(other.Requests().size(), 1u);
  EXPECT_TRUE(server_.Requests().empty());
}

TEST_F(SyncToolTest, EachUnusableReplyIsNamed) {
  struct Case {
    void (*script)(TScriptedReply&);
    const char* reason;
  };
  const Case cases[] = {
      {[](TScriptedReply& r) { r.Answer = false; }, "no reply within the timeout (300 ms)"},
      {[](TScriptedReply& r) { r.Length = 20; }, "short reply"},
      {[](TScriptedReply& r) { r.LiVnMode = 0xE4; }, "leap alarm"},
      {[](TScriptedReply& r) { r.Stratum = 0; }, "kiss-o'-death LOCL"},
      {[](TScriptedReply& r) { r.Stratum = 16; }, "stratum"},
      {[](TScriptedReply& r) { r.Transmit = testing::TScriptedTimestamp {0, 0}; }, "zero transmit time"},
      {[](TScriptedReply& r) { r.LiVnMode = 0x1B; }, "wrong mode"},
      {[](TScriptedReply& r) { r.Originate = testing::TScriptedTimestamp {7, 7}; }, "origin mismatch"},
  };
  for (const Case& c : cases) {
    TScriptedReply reply;
    c.script(reply);
    server_.SetReply(reply);
    EXPECT_EQ(Run({"--set"}), kExitNoUsable) << c.reason;
    EXPECT_NE(err_.str().find(c.reason), std::string::npos) << err_.str();
    EXPECT_TRUE(clock_.Calls.empty()) << c.reason;
  }
}

TEST_F(SyncToolTest, SetReportsWhetherTheClockWasSet) {
  EXPECT_EQ(Run({"--set"}), kExitUsable) << err_.str();
  EXPECT_NE(out_.str().find("Clock set."), std::string::npos);
  EXPECT_EQ(clock_.TimesSet.size(), 2u);

  clock_.TokenOpens = false;
  EXPECT_EQ(Run({"--set"}), kExitNoUsable);
  EXPECT_NE(err_.str().find("the clock was not set"), std::string::npos);
}

// A clock an hour slow, read after the build time: one server may not step
// it; --allow-large-step lets it, a query reports it either way.
TEST_F(SyncToolTest, ALargeStepFromOneServerNeedsAllowLargeStep) {
  clock_.Now = testing::RealNtpSecondsNow() / 86400.0 + 2.0 - 3600.0 / 86400.0;
  EXPECT_EQ(Run({"--set"}), kExitNoUsable);
  EXPECT_NE(err_.str().find("refused: a correction this large needs a second server to agree; offset +36"),
            std::string::npos)
      << err_.str();
  EXPECT_NE(err_.str().find("--allow-large-step"), std::string::npos) << err_.str();
  EXPECT_TRUE(clock_.Calls.empty());

  EXPECT_EQ(Run({}), kExitUsable) << err_.str();
  EXPECT_NE(out_.str().find("Offset:      +36"), std::string::npos) << out_.str();
  EXPECT_TRUE(clock_.Calls.empty());

  EXPECT_EQ(Run({"--set", "--allow-large-step"}), kExitUsable) << err_.str();
  EXPECT_NE(out_.str().find("Clock set."), std::string::npos);
  EXPECT_EQ(clock_.TimesSet.size(), 2u);

  // Ten minutes or less needs no second server.
  clock_.TimesSet.clear();
  clock_.Now = testing::RealNtpSecondsNow() / 86400.0 + 2.0 - 590.0 / 86400.0;
  EXPECT_EQ(Run({"--set"}), kExitUsable) << err_.str();
  EXPECT_EQ(clock_.TimesSet.size(), 2u);
}

// Beyond the bound on one correction (the time service's default, 48 hours)
// a clock read after the build time is not stepped, agreement or none;
// --allow-large-step lets it. (A clock before the build time is set however
// far: SetReportsWhetherTheClockWasSet's reads 2025.)
TEST_F(SyncToolTest, NoStepBeyondTheBoundUnlessAllowLargeStep) {
  clock_.Now = testing::RealNtpSecondsNow() / 86400.0 + 2.0 - 3.0;
  EXPECT_EQ(Run({"--set"}), kExitNoUsable);
  EXPECT_NE(err_.str().find("refused: the correction is larger than allowed; offset +259"), std::string::npos)
      << err_.str();
  EXPECT_NE(err_.str().find("--allow-large-step"), std::string::npos) << err_.str();
  EXPECT_TRUE(clock_.Calls.empty());

  EXPECT_EQ(Run({"--set", "--allow-large-step"}), kExitUsable) << err_.str();
  EXPECT_EQ(clock_.TimesSet.size(), 2u);
}

TEST_F(SyncToolTest, BadArgumentsGiveUsageAndExitTwo) {
  const std::vector<std::vector<std::string>> cases = {
      {"--port"}, {"--port", "12x"}, {"--timeout", ""}, {"--timeout", "1.5"}, {"--server"}, {"--server", ""},
      {"--bogus"}, {"extra"}, {"--port", "99999999999"}, {"--samples", "0"}, {"--samples", "9"}, {"--server", " ; "},
      {"--allow-large-step"},
  };
  for (const auto& args : cases) {
    EXPECT_EQ(Run(args), kExitBadUsage) << args[0];
    EXPECT_NE(err_.str().find("Usage: horalink-sync"), std::string::npos) << args[0];
  }
  EXPECT_TRUE(server_.Requests().empty());
}

TEST_F(SyncToolTest, TransportErrorExitsTwoWithItsMessage) {
  EXPECT_EQ(Run({"--port", "70000"}), kExitBadUsage);
  EXPECT_NE(err_.str().find("70000"), std::string::npos) << err_.str();
}

TEST_F(SyncToolTest, HelpPrintsUsage) {
  EXPECT_EQ(Run({"--help"}), kExitUsable);
  EXPECT_NE(out_.str().find("--timeout MS"), std::string::npos);
  EXPECT_NE(out_.str().find("--allow-large-step"), std::string::npos);
}

}  // namespace
}  // namespace horalink::sync_tool
