// TTypedServers: what counts as typed by the administrator is what differs
// from every server list and port the window showed at its start.
#include "configurator/typed_servers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace horalink::configurator {
namespace {

TEST(TypedServersTest, OnlyNamesAndPortsNoSourceShowedCountAsTyped) {
  TTypedServers read_only;
  read_only.AddShown("time.example", "123");
  TTypedServers carried = read_only;
  carried.AddShown("evil.example;hidden.example", "4444");
  struct TCase {
    const char* Name;
    const TTypedServers& Shown;
    const char* Servers;
    std::vector<std::string> Typed;
  };
  const TCase cases[] = {
      {"the file's list as it was", read_only, "time.example", {}},
      {"a user's server over the file's", read_only, "evil.example", {"evil.example"}},
      {"the carried list as it came", carried, "evil.example;hidden.example", {}},
      {"the carried list with a name added", carried, "evil.example hidden.example;new.example", {"new.example"}},
      {"shown names in another order", carried, "hidden.example;time.example;evil.example", {}},
      {"the wildcard and local addresses", carried, "*;127.0.0.1;localhost;b.example", {"b.example"}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(c.Shown.TypedNames(c.Servers), c.Typed);
  }

  // A port shown counts as the standard one; one typed over both is itself.
  EXPECT_EQ(read_only.PortFor("4444"), 4444);
  EXPECT_EQ(carried.PortFor("4444"), 123);
  EXPECT_EQ(carried.PortFor("123"), 123);
  EXPECT_EQ(carried.PortFor("1123"), 1123);
  EXPECT_EQ(carried.PortFor(""), 0);
}

}  // namespace
}  // namespace horalink::configurator
