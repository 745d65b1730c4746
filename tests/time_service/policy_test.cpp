// The machine's list of servers the time service may use, and the addresses it refuses.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/time_service_policy.h"

namespace horalink::platform {
namespace {

struct TPolicyCase {
  const char* List;
  const char* Host;
  int Port;
  bool Allowed;
};

TEST(TimeServicePolicy, WhichServersAreAllowed) {
  const TPolicyCase cases[] = {
      {"ntp1.example.ru", "ntp1.example.ru", 123, true},
      {"ntp1.example.ru", "ntp1.example.ru", 124, false},       // a bare name allows port 123 only
      {"ntp1.example.ru:1123", "ntp1.example.ru", 1123, true},  // host:port allows that port
      {"ntp1.example.ru:1123", "ntp1.example.ru", 123, false},  // and not the standard one
      {"ntp1.example.ru;ntp1.example.ru:1123", "ntp1.example.ru", 123, true},
      {"ntp1.example.ru : 1123", "ntp1.example.ru", 1123, true},  // blanks around the colon
      {"ntp1.example.ru:0", "ntp1.example.ru", 0, false},        // no port 0
      {"ntp1.example.ru:65536", "ntp1.example.ru", 65535, false},
      {"ntp1.example.ru:x", "ntp1.example.ru", 123, false},      // a bad port drops the entry
      {"127.0.0.1", "127.0.0.2", 123, false},
      {"ntp1.example.ru;ntp2.example.ru", "ntp2.example.ru", 123, true},
      {"ntp1.example.ru;ntp2.example.ru", "ntp3.example.ru", 123, false},
      {"NTP1.Example.RU", "ntp1.example.ru", 123, true},        // names compare without case
      {" ntp1.example.ru ;\tpool.ntp.org\t", "pool.ntp.org", 123, true},
      {";;ntp1.example.ru;;", "ntp1.example.ru", 123, true},
      {"ntp1.example.ru", "ntp1.example.ru.evil", 123, false},  // whole names only
      {"ntp1.example.ru", "example.ru", 123, false},
      {"*", "anything.example", 123, true},
      {"*", "anything.example", 5000, false},                   // the wildcard too: port 123
      {"*:5000", "anything.example", 5000, true},
      {"ntp1.example.ru;*", "10.0.0.5", 123, true},
      {"**", "10.0.0.5", 123, false},                           // not the wildcard
      {"*.example.ru", "ntp1.example.ru", 123, false},          // no patterns
      {"", "10.0.0.1", 123, false},                             // no list: nothing allowed
      {" ; ; ", "10.0.0.1", 123, false},
      {"*", "", 123, false},                                    // an empty host never
      {"fe80::1", "fe80::1", 123, true},                        // many colons: an IPv6 literal, no port
  };
  for (const TPolicyCase& c : cases) {
    EXPECT_EQ(IsServerAllowed(c.List, c.Host, c.Port), c.Allowed) << "[" << c.List << "] " << c.Host << ":" << c.Port;
  }
}

TEST(TimeServicePolicy, EntriesAreTrimmedAndEmptyOnesDropped) {
  const std::vector<TAllowedServer> entries = AllowedServerEntries(" a ;;\tb:999\t; ;c");
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_EQ(entries[0].Host, "a");
  EXPECT_EQ(entries[0].Port, 123);
  EXPECT_EQ(entries[1].Host, "b");
  EXPECT_EQ(entries[1].Port, 999);
  EXPECT_EQ(entries[2].Host, "c");
  EXPECT_TRUE(AllowedServerEntries("").empty());
  EXPECT_TRUE(AllowedServerEntries(";:123;").empty());
}

TEST(TimeServicePolicy, WithAllowedServerAddsOnlyWhatIsMissing) {
  struct TCase {
    const char* List;
    const char* Host;
    int Port;
    const char* Result;
  };
  const TCase cases[] = {
      {"", "ntp.example", 123, "ntp.example"},
      {"", "ntp.example", 1123, "ntp.example:1123"},
      {"ntp.example", "ntp.example", 1123, "ntp.example;ntp.example:1123"},
      {"a.example", "b.example", 123, "a.example;b.example"},
      {"a.example;", "b.example", 123, "a.example;b.example"},
      {" a.example ", " b.example ", 123, "a.example;b.example"},
      {"A.EXAMPLE", "a.example", 123, "A.EXAMPLE"},  // already there, in another case
      {"*", "b.example", 123, "*"},                   // already allowed
      {"a.example", "", 123, "a.example"},
      {"a.example", "b;c", 123, "a.example"},         // would add two entries
      {"a.example", "b:1", 123, "a.example"},         // would add another port
      {"a.example", "b.example", 0, "a.example"},
  };
  for (const TCase& c : cases) {
    EXPECT_EQ(WithAllowedServer(c.List, c.Host, c.Port), c.Result)
        << "[" << c.List << "] + [" << c.Host << "]:" << c.Port;
  }
}

TEST(TimeServicePolicy, LocalAddressesAreRefusedByKindOrAsThisPcs) {
  struct TCase {
    uint32_t Address;
    bool Refused;
  };
  const std::vector<uint32_t> own = {0x0A000005 /* 10.0.0.5 */, 0xC0A80102 /* 192.168.1.2 */};
  const TCase cases[] = {
      {0x7F000001, true},   // 127.0.0.1
      {0x7F0000FE, true},   // 127.0.0.254: all of 127/8
      {0x7FFFFFFF, true},
      {0x00000000, true},   // unspecified
      {0xA9FE0101, true},   // 169.254.1.1 link-local
      {0xE0000001, true},   // 224.0.0.1 multicast
      {0xEFFFFFFA, true},   // 239.255.255.250
      {0xFFFFFFFF, true},   // broadcast
      {0x0A000005, true},   // this PC's own
      {0xC0A80102, true},
      {0x0A000006, false},  // a neighbour
      {0xC0A80101, false},
      {0x80000001, false},  // 128.0.0.1, just past loopback
      {0xA9FD0101, false},  // 169.253.1.1
      {0xDFFFFFFF, false},  // 223.255.255.255
      {0x08080808, false},
  };
  for (const TCase& c : cases) {
    EXPECT_EQ(IsRefusedServerAddress(c.Address, own), c.Refused) << std::hex << c.Address;
  }
  EXPECT_FALSE(IsRefusedServerAddress(0x0A000005, {}));
}

TEST(TimeServicePolicy, RefusedServerTexts) {
  const std::pair<const char*, bool> cases[] = {
      {"*", true},
      {"localhost", true},
      {"LocalHost", true},
      {"127.0.0.1", true},
      {"127.1.2.3", true},
      {"0.0.0.0", true},
      {"169.254.10.1", true},
      {"224.0.1.1", true},
      {"255.255.255.255", true},
      {"::1", true},
      {"[::1]", true},
      {"::", true},
      {"fe80::1%3", true},
      {"FF02::101", true},
      {"::ffff:127.0.0.1", true},
      {"ntp.example.ru", false},  // names are not resolved here
      {"10.0.0.1", false},
      {"127.0.0.1.example", false},
      {"2001:db8::1", false},
      {"::ffff:8.8.8.8", false},
      {"1270.0.0.1", false},
  };
  for (const auto& [text, refused] : cases) EXPECT_EQ(IsRefusedServerText(text), refused) << text;
}

}  // namespace
}  // namespace horalink::platform
