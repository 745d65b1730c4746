// TIdSNTP::SyncClock hands the whole exchange to the time service only when
// this process cannot set the clock itself and the service is there.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/system_services.h"
#include "sntp/sntp_client.h"
#include "support/fake_system_clock.h"
#include "support/fake_time_service_link.h"
#include "support/scripted_sntp_server.h"

namespace horalink {
namespace {

using testing::FakeSystemClock;
using testing::FakeTimeServiceLink;

class SntpDelegationTest : public ::testing::Test {
 protected:
  std::unique_ptr<platform::INetwork> network_ = platform::CreateNetwork();
  testing::ScriptedSntpServer server_ {*network_};  // answers every request with a good reply
};

// Every combination of the five conditions: the service is asked exactly
// when a link is given, the system is NT, the privilege cannot be enabled
// or the client always uses the service, and the service is installed;
// otherwise one datagram goes to the server and the clock is set here.
TEST_F(SntpDelegationTest, ServiceAskedOnlyWhenThisProcessCannotOrMayNotSetTheClock) {
  for (const bool link_given : {false, true}) {
    for (const bool nt : {false, true}) {
      for (const bool privilege : {false, true}) {
        for (const bool installed : {false, true}) {
          for (const bool always : {false, true}) {
            SCOPED_TRACE(::testing::Message() << "link " << link_given << ", NT " << nt << ", privilege "
                                              << privilege << ", installed " << installed << ", always " << always);
            const size_t sent_before = server_.Requests().size();
            FakeSystemClock clock;
            clock.NtFamily = nt;
            clock.PrivilegeCanBeEnabled = privilege;
            FakeTimeServiceLink link;
            link.Installed = installed;
            link.Answer = true;
            TIdSNTP client(*network_, clock, link_given ? &link : nullptr);
            client.Host = "127.0.0.1";
            client.Port = server_.Port();
            client.ReceiveTimeout = 2000;
            client.AlwaysUseTimeService = always;

            EXPECT_TRUE(client.SyncClock());

            const bool delegated = link_given && nt && (!privilege || always) && installed;
            const size_t sent = server_.Requests().size() - sent_before;
            EXPECT_EQ(sent, delegated ? 0u : 1u);
            EXPECT_EQ(link.Requests.size(), delegated ? 1u : 0u);
            EXPECT_EQ(clock.TimesSet.empty(), delegated);
            if (delegated) {
              EXPECT_TRUE(clock.Calls.empty());  // no token opened, nothing set here
            }
            EXPECT_EQ(client.LastOutcome(), delegated ? TQueryOutcome::NotRun : TQueryOutcome::Usable);
          }
        }
      }
    }
  }
}

// The service gets the client's host, port and timeout as they are, and its
// answer is SyncClock's result, true or false.
TEST_F(SntpDelegationTest, RequestAndAnswerPassThrough) {
  struct Case {
    std::string Host;
    int Port;
    int Timeout;
    bool Answer;
  };
  const std::vector<Case> cases = {
      {"time.example", 123, 1000, true},
      {"192.0.2.7", 10123, 250, false},
      {"time.example", 123, 0, true},
      {"time.example", 65536, -5, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Host + " " + std::to_string(c.Port) + " " + std::to_string(c.Timeout));
    FakeSystemClock clock;
    clock.PrivilegeCanBeEnabled = false;
    FakeTimeServiceLink link;
    link.Installed = true;
    link.Answer = c.Answer;
    TIdSNTP client(*network_, clock, &link);
    client.Host = c.Host;
    client.Port = c.Port;
    client.ReceiveTimeout = c.Timeout;

    EXPECT_EQ(client.SyncClock(), c.Answer);
    EXPECT_EQ(link.Requests, (std::vector<FakeTimeServiceLink::TRequest> {{c.Host, c.Port, c.Timeout}}));
    EXPECT_TRUE(clock.TimesSet.empty());
  }
  EXPECT_TRUE(server_.Requests().empty());
}

// QueryTime only asks; it never goes to the service, privilege or not.
TEST_F(SntpDelegationTest, QueryTimeNeverDelegates) {
  FakeSystemClock clock;
  clock.PrivilegeCanBeEnabled = false;
  FakeTimeServiceLink link;
  link.Installed = true;
  TIdSNTP client(*network_, clock, &link);
  client.Host = "127.0.0.1";
  client.Port = server_.Port();
  client.ReceiveTimeout = 2000;
  EXPECT_NE(client.QueryTime(), 0);
  EXPECT_EQ(server_.Requests().size(), 1u);
  EXPECT_TRUE(link.Requests.empty());
  EXPECT_EQ(clock.PrivilegeProbes, 0);
}

}  // namespace
}  // namespace horalink
