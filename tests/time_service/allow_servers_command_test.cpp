// The install's "--allow-servers" command: which arguments it takes, and the list it leaves in the policy key.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "support/fake_registry.h"
#include "sync/time_service_protocol.h"
#include "time_service/allow_servers_command.h"

namespace horalink::time_service {
namespace {

using Args = std::vector<std::string>;
constexpr auto kMachine = platform::TRegistryRoot::LocalMachine;

TEST(AllowServersCommand, TakesThePortAndTheNamesAndNothingElse) {
  struct TGood {
    Args Arguments;
    int Port;
    const char* Servers;
  };
  const TGood good[] = {
      // The installer's "--allow-servers [port] [SERVER]", split at blanks.
      {{"--allow-servers", "1123", "a.example;", "b.example"}, 1123, "a.example; b.example"},
      {{"--allow-servers", "123", "a.example"}, 123, "a.example"},
      {{"--allow-servers", "65535", "a.example b.example"}, 65535, "a.example b.example"},
      {{"--allow-servers", "1"}, 1, ""},  // SERVER of blanks only: no name
  };
  for (const TGood& c : good) {
    const std::optional<TAllowServersCommand> command = ParseAllowServersCommand(c.Arguments);
    ASSERT_TRUE(command.has_value()) << c.Arguments.size() << " arguments, port " << c.Arguments[1];
    EXPECT_EQ(command->Port, c.Port);
    EXPECT_EQ(command->Servers, c.Servers);
  }
  const Args refused[] = {
      {},
      {"--allow-servers"},
      {"--allow-servers", "a.example"},  // no port
      {"--allow-servers", "0", "a.example"},
      {"--allow-servers", "65536", "a.example"},
      {"--allow-servers", "001123", "a.example"},
      {"--allow-servers", "+123", "a.example"},
      {"--allow-servers", "", "a.example"},
      {"--ALLOW-SERVERS", "123", "a.example"},
      {"a.example", "--allow-servers", "123"},
      {"/service"},
      {"--allow-servers=123", "a.example"},
  };
  for (const Args& arguments : refused) {
    std::string shown;
    for (const std::string& a : arguments) shown += "[" + a + "]";
    EXPECT_FALSE(ParseAllowServersCommand(arguments).has_value()) << shown;
  }
}

class AllowServersCommandRun : public ::testing::Test {
 protected:
  testing::FakeRegistry registry_;

  void SetList(const std::string& list) {
    registry_.Keys[{kMachine, sync::kTimeServicePolicyKey}][sync::kAllowedServersValue] = list;
  }
  std::optional<std::string> List() const {
    return registry_.Value(kMachine, sync::kTimeServicePolicyKey, sync::kAllowedServersValue);
  }
  bool Run(const Args& arguments) {
    const std::optional<TAllowServersCommand> command = ParseAllowServersCommand(arguments);
    if (!command) ADD_FAILURE() << "arguments refused";
    std::unique_ptr<platform::IRegistry> access = registry_.CreateRegistry();
    return command && RunAllowServersCommand(*command, *access);
  }
};

TEST_F(AllowServersCommandRun, PutsEachNameWithThePortBeforeTheListThePackageWrote) {
  struct TCase {
    const char* List;  // as the package wrote it: ALLOWEDSERVERS, or empty
    Args Arguments;
    const char* Result;
  };
  const TCase cases[] = {
      {"", {"--allow-servers", "1123", "a.example;", "b.example"}, "a.example:1123;b.example:1123"},
      {"c.example", {"--allow-servers", "1123", "a.example;", "b.example"}, "a.example:1123;b.example:1123;c.example"},
      {"*", {"--allow-servers", "123", "a.example", "[2001:db8::1]"}, "a.example;2001:db8::1;*"},
      {"c.example", {"--allow-servers", "1123"}, "c.example"},
  };
  for (const TCase& c : cases) {
    SetList(c.List);
    EXPECT_TRUE(Run(c.Arguments));
    EXPECT_EQ(List(), std::optional<std::string>(c.Result)) << "list [" << c.List << "]";
  }
}

TEST_F(AllowServersCommandRun, AKeyWithoutTheValueGetsOne) {
  registry_.Keys[{kMachine, sync::kTimeServicePolicyKey}];
  EXPECT_TRUE(Run({"--allow-servers", "1123", "a.example"}));
  EXPECT_EQ(List(), std::optional<std::string>("a.example:1123"));
}

// The key is the package's: the command never makes it, and a list it cannot
// write fails (and with it the install).
TEST_F(AllowServersCommandRun, FailsWithoutTheKeyOrWhenTheWriteFails) {
  EXPECT_FALSE(Run({"--allow-servers", "1123", "a.example"}));
  EXPECT_FALSE(registry_.KeyExists(kMachine, sync::kTimeServicePolicyKey));

  SetList("c.example");
  registry_.WritesFail = true;
  EXPECT_FALSE(Run({"--allow-servers", "1123", "a.example"}));
  EXPECT_EQ(List(), std::optional<std::string>("c.example"));

  registry_.WritesFail = false;
  registry_.LocalMachineRefuses = true;
  EXPECT_FALSE(Run({"--allow-servers", "1123", "a.example"}));
  EXPECT_EQ(List(), std::optional<std::string>("c.example"));
}

}  // namespace
}  // namespace horalink::time_service
