// The machine's list of servers the time service may use.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/time_service_policy.h"

namespace horalink::platform {
namespace {

struct TPolicyCase {
  const char* List;
  const char* Host;
  bool Allowed;
};

TEST(TimeServicePolicy, WhichServersAreAllowed) {
  const TPolicyCase cases[] = {
      {"127.0.0.1", "127.0.0.1", true},
      {"127.0.0.1", "127.0.0.2", false},
      {"ntp1.example.ru;ntp2.example.ru", "ntp2.example.ru", true},
      {"ntp1.example.ru;ntp2.example.ru", "ntp3.example.ru", false},
      {"NTP1.Example.RU", "ntp1.example.ru", true},       // names compare without case
      {" ntp1.example.ru ;\tpool.ntp.org\t", "pool.ntp.org", true},  // blanks around entries
      {";;ntp1.example.ru;;", "ntp1.example.ru", true},   // empty entries
      {"ntp1.example.ru", "ntp1.example.ru.evil", false}, // whole names only
      {"ntp1.example.ru", "example.ru", false},
      {"*", "anything.example", true},
      {"ntp1.example.ru;*", "127.0.0.5", true},
      {"**", "127.0.0.5", false},                          // not the wildcard
      {"*.example.ru", "ntp1.example.ru", false},          // no patterns
      {"", "127.0.0.1", false},                            // no list: nothing allowed
      {" ; ; ", "127.0.0.1", false},
      {"*", "", false},                                    // an empty host never
  };
  for (const TPolicyCase& c : cases) {
    EXPECT_EQ(IsServerAllowed(c.List, c.Host), c.Allowed) << "[" << c.List << "] " << c.Host;
  }
}

TEST(TimeServicePolicy, EntriesAreTrimmedAndEmptyOnesDropped) {
  EXPECT_EQ(AllowedServerEntries(" a ;;\tb\t; ;c"), (std::vector<std::string> {"a", "b", "c"}));
  EXPECT_TRUE(AllowedServerEntries("").empty());
  EXPECT_TRUE(AllowedServerEntries(";").empty());
}

TEST(TimeServicePolicy, WithAllowedServerAddsOnlyWhatIsMissing) {
  struct TCase {
    const char* List;
    const char* Host;
    const char* Result;
  };
  const TCase cases[] = {
      {"", "127.0.0.1", "127.0.0.1"},
      {"a.example", "b.example", "a.example;b.example"},
      {"a.example;", "b.example", "a.example;b.example"},
      {" a.example ", " b.example ", "a.example;b.example"},
      {"A.EXAMPLE", "a.example", "A.EXAMPLE"},   // already there, in another case
      {"*", "b.example", "*"},                    // already allowed
      {"a.example", "", "a.example"},
      {"a.example", "b;c", "a.example"},          // would add two entries
  };
  for (const TCase& c : cases) {
    EXPECT_EQ(WithAllowedServer(c.List, c.Host), c.Result) << "[" << c.List << "] + [" << c.Host << "]";
  }
  EXPECT_TRUE(IsServerAllowed(WithAllowedServer("a.example", "b.example"), "b.example"));
}

}  // namespace
}  // namespace horalink::platform
