// The server list's names: separators, repeats, IPv6 literals.
#include <gtest/gtest.h>

#include "sync/server_list.h"

namespace horalink::sync {
namespace {

// Runs a table of texts through ParseServerList and compares the names and their order. Repeats
// are found without regard to case and the first spelling stays, yet ::1 and [::1] count as two
// names, each kept as written.
TEST(ServerList, SplitsOnSemicolonsAndBlanksKeepingOrderWithoutRepeats) {
  struct TCase {
    const char* Text;
    std::vector<std::string> Names;
  };
  const TCase cases[] = {
      {"pool.ntp.org", {"pool.ntp.org"}},
      {"a.example;b.example c.example\td.example", {"a.example", "b.example", "c.example", "d.example"}},
      {" ;; a.example ; ", {"a.example"}},
      {"a.example; A.EXAMPLE;b.example", {"a.example", "b.example"}},
      {"::1 [::1]; 2001:db8::1", {"::1", "[::1]", "2001:db8::1"}},
      {"", {}},
      {" ; \t", {}},
  };
  for (const TCase& c : cases) EXPECT_EQ(ParseServerList(c.Text), c.Names) << c.Text;
}

}  // namespace
}  // namespace horalink::sync
