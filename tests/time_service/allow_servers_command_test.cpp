// The install's "--allow-servers" command: which arguments it takes, and the list it leaves in the policy key.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "support/fake_registry.h"
#include "time_service_link/time_service_protocol.h"
#include "time_service/allow_servers_command.h"

namespace horalink::time_service {
namespace {

using Args = std::vector<std::string>;
// Seeding, reading back and the check for the key share this root, so they all look at the same
// place.
constexpr auto kMachine = platform::TRegistryRoot::LocalMachine;

// Parsing judges the port and the shape of the command line, not the names: a refused name such as
// "*" still parses and is turned down later, when the command runs.
TEST(AllowServersCommand, TakesThePortAndTheNamesAndNothingElse) {
  struct TGood {
    Args Arguments;
    int Port;
    const char* Servers;
  };
  // The arguments after the port are joined with one blank and keep their own separators, so
  // "a.example;" and "b.example" give "a.example; b.example". With no names the command is still
  // valid and Servers is empty.
  const TGood good[] = {
      // The installer's "--allow-servers [port] [SERVER]", split at blanks.
      {{"--allow-servers", "1123", "a.example;", "b.example"}, 1123, "a.example; b.example"},
      {{"--allow-servers", "123", "a.example"}, 123, "a.example"},
      {{"--allow-servers", "65535", "a.example b.example"}, 65535, "a.example b.example"},
      {{"--allow-servers", "1"}, 1, ""},  // SERVER of blanks only: no name
  };
  for (const TGood& c : good) {
    const std::optional<TAllowServersCommand> command = ParseAllowServersCommand(c.Arguments);
    // Stops the test here, since the lines below dereference the optional.
    ASSERT_TRUE(command.has_value()) << c.Arguments.size() << " arguments, port " << c.Arguments[1];
    EXPECT_EQ(command->Port, c.Port);
    EXPECT_EQ(command->Servers, c.Servers);
  }
  // 0 and 65536 lie just outside the accepted range of 1 to 65535. "001123" and "+123" would be in
  // range as numbers but are refused for their spelling, and the option must come first, in lower
  // case.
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
    // The brackets keep an empty argument visible in the failure message.
    for (const std::string& a : arguments) shown += "[" + a + "]";
    EXPECT_FALSE(ParseAllowServersCommand(arguments).has_value()) << shown;
  }
}

// Runs the command against a fake registry. Each test starts with a new one that has no policy
// key, so a test that needs the key seeds it first, then runs the command and reads the list back.
class AllowServersCommandRun : public ::testing::Test {
 protected:
  testing::FakeRegistry registry_;

  // Writes straight into the fake's map, creating the key if it is absent, and so does not go
  // through the registry interface that the command uses.
  void SetList(const std::string& list) {
    registry_.Keys[{kMachine, time_service_link::kTimeServicePolicyKey}][time_service_link::kAllowedServersValue] = list;
  }
  std::optional<std::string> List() const {
    return registry_.Value(kMachine, time_service_link::kTimeServicePolicyKey, time_service_link::kAllowedServersValue);
  }
  TAllowServersResult Outcome(const Args& arguments) {
    const std::optional<TAllowServersCommand> command = ParseAllowServersCommand(arguments);
    if (!command) {
      // Without this failure, a command line that does not parse would return CannotWrite and
      // satisfy a test that expects Run to be false.
      ADD_FAILURE() << "arguments refused";
      return TAllowServersResult::CannotWrite;
    }
    std::unique_ptr<platform::IRegistry> access = registry_.CreateRegistry();
    return RunAllowServersCommand(*command, *access);
  }
  // Folds RefusedName and CannotWrite into false; use Outcome where the reason matters.
  bool Run(const Args& arguments) { return Outcome(arguments) == TAllowServersResult::Done; }
};

TEST_F(AllowServersCommandRun, PutsEachNameWithThePortBeforeTheListThePackageWrote) {
  struct TCase {
    const char* List;  // as the package wrote it: ALLOWEDSERVERS, or empty
    Args Arguments;
    const char* Result;
  };
  // Port 123 is left off the entry and the brackets of an IPv6 literal go with it, while 1123 is
  // appended to each name. An empty list leaves no trailing semicolon, and a command without names
  // succeeds and leaves the list as it was.
  const TCase cases[] = {
      {"", {"--allow-servers", "1123", "a.example;", "b.example"}, "a.example:1123;b.example:1123"},
      {"c.example", {"--allow-servers", "1123", "a.example;", "b.example"}, "a.example:1123;b.example:1123;c.example"},
      {"*", {"--allow-servers", "123", "a.example", "[2001:db8::1]"}, "a.example;2001:db8::1;*"},
      {"c.example", {"--allow-servers", "1123"}, "c.example"},
  };
  for (const TCase& c : cases) {
    // The registry is shared by all the rows, so each one has to replace the list left by the row
    // before.
    SetList(c.List);
    EXPECT_TRUE(Run(c.Arguments));
    EXPECT_EQ(List(), std::optional<std::string>(c.Result)) << "list [" << c.List << "]";
  }
}

TEST_F(AllowServersCommandRun, AKeyWithoutTheValueGetsOne) {
  // The subscript alone creates the key with no values in it, unlike SetList(""), which stores an
  // empty value.
  registry_.Keys[{kMachine, time_service_link::kTimeServicePolicyKey}];
  EXPECT_TRUE(Run({"--allow-servers", "1123", "a.example"}));
  EXPECT_EQ(List(), std::optional<std::string>("a.example:1123"));
}

// The key is the package's: the command never makes it, and a list it cannot
// write fails (and with it the install).
TEST_F(AllowServersCommandRun, FailsWithoutTheKeyOrWhenTheWriteFails) {
  // Nothing has been seeded yet, so this run fails for want of the key, and the next check shows
  // that it did not create one.
  EXPECT_FALSE(Run({"--allow-servers", "1123", "a.example"}));
  EXPECT_FALSE(registry_.KeyExists(kMachine, time_service_link::kTimeServicePolicyKey));

  // From here on the key exists, so a failure can only come from the flag being set.
  SetList("c.example");
  registry_.WritesFail = true;
  EXPECT_FALSE(Run({"--allow-servers", "1123", "a.example"}));
  EXPECT_EQ(List(), std::optional<std::string>("c.example"));

  // Cleared first, so that the refusal by the machine root is tested by itself.
  registry_.WritesFail = false;
  registry_.LocalMachineRefuses = true;
  EXPECT_FALSE(Run({"--allow-servers", "1123", "a.example"}));
  EXPECT_EQ(List(), std::optional<std::string>("c.example"));
}

// The names the Configurator would not put on the list are refused here too,
// all of the command with them: nothing is written and the install fails,
// its log showing the command line with the names.
TEST_F(AllowServersCommandRun, RefusesTheNamesTheConfiguratorRefusesAndWritesNothing) {
  const Args refused[] = {
      {"--allow-servers", "123", "*"},
      {"--allow-servers", "123", "a.example;", "localhost"},
      {"--allow-servers", "123", "LOCALHOST."},
      {"--allow-servers", "1123", "127.0.0.1"},
      {"--allow-servers", "123", "169.254.1.1"},
      {"--allow-servers", "123", "0.0.0.0"},
      {"--allow-servers", "123", "224.0.0.1"},
      {"--allow-servers", "123", "255.255.255.255"},
      {"--allow-servers", "123", "[::1]"},
      {"--allow-servers", "123", "fe80::1", "a.example"},
      {"--allow-servers", "123", "ff02::101"},
      {"--allow-servers", "123", "::"},
      // Other spellings of loopback, as the system's resolver reads them.
      {"--allow-servers", "123", "127.1"},
      {"--allow-servers", "123", "2130706433"},
      {"--allow-servers", "123", "0x7f000001"},
      {"--allow-servers", "123", "localhost.localdomain"},
      {"--allow-servers", "123", "::ffff:0:127.0.0.1"},
      {"--allow-servers", "123", "64:ff9b:1::7f00:1"},
  };
  for (const Args& arguments : refused) {
    SetList("c.example");
    // Checks the exact outcome, because a failed write would also leave the list unchanged.
    EXPECT_EQ(Outcome(arguments), TAllowServersResult::RefusedName) << arguments.back();
    EXPECT_EQ(List(), std::optional<std::string>("c.example")) << arguments.back();
  }
  const std::optional<TAllowServersCommand> command =
      ParseAllowServersCommand({"--allow-servers", "123", "a.example;*;localhost", "127.0.0.9", "b.example"});
  ASSERT_TRUE(command.has_value());
  // Names are split at semicolons inside an argument as well as between arguments. The refused
  // ones come back in the order given, without a.example and b.example.
  EXPECT_EQ(RefusedServerNames(*command), (std::vector<std::string>{"*", "localhost", "127.0.0.9"}));
  // Names that only look near a refused one are taken.
  SetList("");
  EXPECT_TRUE(Run({"--allow-servers", "123", "localhost.example", "128.0.0.1", "fe00::1"}));
  EXPECT_EQ(List(), std::optional<std::string>("localhost.example;128.0.0.1;fe00::1"));
}

}  // namespace
}  // namespace horalink::time_service
