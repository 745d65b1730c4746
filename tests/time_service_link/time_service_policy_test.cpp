// The machine's list of servers the time service may use, and the addresses it refuses.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "time_service_link/time_service_policy.h"

namespace horalink::time_service_link {
namespace {

// Checks the server policy of the time service through its free functions, which take and return
// plain values and share no state, so the tests can run in any order. A list text is split into
// host and port entries, a server is allowed when one entry matches both, and the two adding
// functions return a new list text in the form that the allow check reads. A second group refuses
// servers by address, after V4 and V6 have built the bytes, or by text alone. Nearly every test is
// a table of inputs with the expected answer.
struct TPolicyCase {
  // Entries are separated by semicolons, and blanks or tabs around an entry do not count.
  const char* List;
  const char* Host;
  int Port;
  bool Allowed;
};

// One entry has to match the host and the port together. With "ntp1.example.ru:1123" a request for
// port 123 finds the host but not the port and is refused; adding the bare name as a second entry
// allows it. The wildcard stands for the host only, so it keeps the same port rule. A list without
// entries allows nothing, so losing the list closes the service instead of opening it.
TEST(TimeServicePolicy, WhichServersAreAllowed) {
  // Rows with a bad port ask for the port that a lenient parser would end up with: 65535 for a
  // clamped 65536, and 123 for an "x" that falls back to the default. One colon separates a port,
  // while several mean a bare IPv6 literal, so a literal needs brackets to carry a port. Text
  // after the bracket without a colon, or a bracket left open, drops the entry.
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
      {"2001:db8::1", "2001:db8::1", 1123, false},
      {"2001:db8::1", "[2001:db8::1]", 123, true},              // bracketed or not, the same host
      {"[2001:db8::1]", "2001:db8::1", 123, true},
      {"[2001:db8::1]", "[2001:DB8::1]", 123, true},
      {"[2001:db8::1]:1123", "2001:db8::1", 1123, true},
      {"[2001:db8::1]:1123", "[2001:db8::1]", 123, false},
      {"[2001:db8::1] : 1123", "2001:db8::1", 1123, true},
      {"[2001:db8::1]:x", "2001:db8::1", 123, false},           // a bad port drops the entry
      {"[2001:db8::1]1123", "2001:db8::1", 123, false},
      {"[2001:db8::1", "2001:db8::1", 123, false},
      {"[]:123", "", 123, false},
      {"2001:db8::1", "2001:db8::2", 123, false},
  };
  for (const TPolicyCase& c : cases) {
    // The list is printed in brackets so that blanks at its ends, or an empty list, show in a
    // failure.
    EXPECT_EQ(IsServerAllowed(c.List, c.Host, c.Port), c.Allowed) << "[" << c.List << "] " << c.Host << ":" << c.Port;
  }
}

// The text is cut at the semicolons before trimming, so a piece made only of blanks becomes empty
// and is dropped. The input gives five pieces, " a ", "", "\tb:999\t", " " and "c", of which three
// remain, in the order of the list.
TEST(TimeServicePolicy, EntriesAreTrimmedAndEmptyOnesDropped) {
  const std::vector<TAllowedServer> entries = AllowedServerEntries(" a ;;\tb:999\t; ;c");
  // Stops the test here when the count is wrong, because the lines below index the vector without
  // another check.
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_EQ(entries[0].Host, "a");
  // An entry without a port is stored with 123 filled in, so a reader of the entries never has to
  // handle a missing port.
  EXPECT_EQ(entries[0].Port, 123);
  EXPECT_EQ(entries[1].Host, "b");
  EXPECT_EQ(entries[1].Port, 999);
  EXPECT_EQ(entries[2].Host, "c");
  EXPECT_TRUE(AllowedServerEntries("").empty());
  // A port without a host names no server, so ":123" is dropped like the empty pieces around it.
  EXPECT_TRUE(AllowedServerEntries(";:123;").empty());
}

// The new entry goes to the end, and only if the list does not already allow that host and port,
// so adding the same server twice changes nothing. A host is taken only if its entry would read
// back as that one host and port: "b;c" would split into two entries and "b:1" would be read as
// host b with port 1. A refused host leaves the list as it was and gives no error.
TEST(TimeServicePolicy, WithAllowedServerAddsOnlyWhatIsMissing) {
  struct TCase {
    const char* List;
    const char* Host;
    int Port;
    const char* Result;
  };
  // Port 123 is left out of the new entry because a bare host already means it, and an IPv6
  // literal then loses its brackets. With another port the brackets are required: 2001:db8::1 with
  // 1123 written without them would be "2001:db8::1:1123", which is itself a valid IPv6 address. A
  // semicolon at the end of the old list does not produce an empty entry in the result.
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
      {"", "2001:db8::1", 123, "2001:db8::1"},
      {"", "[2001:db8::1]", 123, "2001:db8::1"},
      {"", "2001:db8::1", 1123, "[2001:db8::1]:1123"},
      {"", "[2001:db8::1]", 1123, "[2001:db8::1]:1123"},
      {"[2001:db8::1]", "2001:db8::1", 123, "[2001:db8::1]"},  // already there, bracketed
      {"a.example", "[b.example]", 123, "a.example"},           // brackets only around IPv6
      {"a.example", "[2001:db8::1", 123, "a.example"},
      {"a.example", "b c", 123, "a.example"},
      {"a.example", "[b.example", 1123, "a.example"},  // "[b.example:1123" would not read back
      {"a.example", "b]", 123, "a.example"},
  };
  for (const TCase& c : cases) {
    // The exact text is compared, so order and spelling count: "A.EXAMPLE" has to stay as its
    // owner wrote it.
    EXPECT_EQ(WithAllowedServer(c.List, c.Host, c.Port), c.Result)
        << "[" << c.List << "] + [" << c.Host << "]:" << c.Port;
  }
}

// An install's servers go first, each with the install's port, the list it
// found after them.
TEST(TimeServicePolicy, WithServersFirstPutsEachNameBeforeTheList) {
  struct TCase {
    const char* List;
    // Names are separated by semicolons, blanks or tabs here, whereas in List only a semicolon
    // starts a new entry.
    const char* Servers;
    // One port for all the new names. Entries already in List keep their own.
    int Port;
    const char* Result;
  };
  // The new names keep their given order, and a repeated name keeps its first spelling. A name
  // that cannot be written as an entry is skipped without losing the others, so "bad:1
  // good.example" still adds good.example. In the fourth row the new names are written bare for
  // port 123, while d.example keeps its 1123.
  const TCase cases[] = {
      {"", "a.example; b.example", 1123, "a.example:1123;b.example:1123"},
      {"", "a.example; b.example", 123, "a.example;b.example"},
      {"c.example", "a.example; b.example", 1123, "a.example:1123;b.example:1123;c.example"},
      {" c.example;d.example:1123 ", "a.example\tb.example;;", 123, "a.example;b.example;c.example;d.example:1123"},
      {"", "a.example A.EXAMPLE a.example", 1123, "a.example:1123"},  // a name once
      {"", "2001:db8::1 [2001:db8::2] ntp.example", 1123,
       "[2001:db8::1]:1123;[2001:db8::2]:1123;ntp.example:1123"},
      {"", "bad:1 good.example [2001:db8::9 [bad", 1123, "good.example:1123"},  // names WithAllowedServer refuses
      {"c.example", "", 1123, "c.example"},                           // no name: the list as it was
      {"c.example", " ; ", 1123, "c.example"},
      {"", "", 1123, ""},
  };
  for (const TCase& c : cases) {
    EXPECT_EQ(WithServersFirst(c.List, c.Servers, c.Port), c.Result)
        << "[" << c.Servers << "]:" << c.Port << " before [" << c.List << "]";
  }
}

// The family stays at the type's default, which these tests take to be IPv4.
platform::TIpAddress V4(uint32_t host_order) {
  platform::TIpAddress address;
  // The highest byte goes first, as in the dotted form: the shifts are 24, 16, 8 and 0, so
  // 0x0A000005 becomes 10, 0, 0, 5.
  for (int i = 0; i < 4; ++i) address.Bytes[i] = static_cast<uint8_t>(host_order >> (24 - 8 * i));
  return address;
}

// An IPv6 address from its eight groups.
platform::TIpAddress V6(std::array<uint16_t, 8> groups, uint32_t scope = 0) {
  platform::TIpAddress address;
  // Without this the sixteen bytes would count as an address of the default family.
  address.Family = platform::TAddressFamily::IPv6;
  // Each group fills two bytes, the high one first, so 0xfe80 in group 0 gives 0xfe at index 0 and
  // 0x80 at index 1.
  for (int i = 0; i < 8; ++i) {
    address.Bytes[2 * i] = static_cast<uint8_t>(groups[i] >> 8);
    address.Bytes[2 * i + 1] = static_cast<uint8_t>(groups[i]);
  }
  address.ScopeId = scope;
  return address;
}

TEST(TimeServicePolicy, LocalAddressesAreRefusedByKindOrAsThisPcs) {
  struct TCase {
    const char* Name;
    platform::TIpAddress Address;
    bool Refused;
  };
  const std::vector<platform::TIpAddress> own = {V4(0x0A000005), V4(0xC0A80102),
                                                 V6({0x2001, 0xdb8, 0, 0, 0, 0, 0, 0x5}, 0)};
  // Mapped, compatible, NAT64 and SIIT forms hold the IPv4 address in the last two groups, 6to4 in
  // the second and third: 2002:7f00:1::1 holds 7f00 and 0001, which is 127.0.0.1. The zone is
  // ignored when comparing with the own addresses, as the row with zone 7 shows.
  const TCase cases[] = {
      {"127.0.0.1", V4(0x7F000001), true},
      {"127.0.0.254: all of 127/8", V4(0x7F0000FE), true},
      {"127.255.255.255", V4(0x7FFFFFFF), true},
      {"0.0.0.0", V4(0x00000000), true},
      {"169.254.1.1 link-local", V4(0xA9FE0101), true},
      {"224.0.0.1 multicast", V4(0xE0000001), true},
      {"239.255.255.250", V4(0xEFFFFFFA), true},
      {"broadcast", V4(0xFFFFFFFF), true},
      {"own 10.0.0.5", V4(0x0A000005), true},
      {"own 192.168.1.2", V4(0xC0A80102), true},
      {"neighbour 10.0.0.6", V4(0x0A000006), false},
      {"192.168.1.1", V4(0xC0A80101), false},
      {"128.0.0.1, just past loopback", V4(0x80000001), false},
      {"169.253.1.1", V4(0xA9FD0101), false},
      {"223.255.255.255", V4(0xDFFFFFFF), false},
      {"8.8.8.8", V4(0x08080808), false},
      {"::1", V6({0, 0, 0, 0, 0, 0, 0, 1}), true},
      {"::", V6({0, 0, 0, 0, 0, 0, 0, 0}), true},
      {"fe80::1%3", V6({0xfe80, 0, 0, 0, 0, 0, 0, 1}, 3), true},
      {"febf::1, the end of fe80::/10", V6({0xfebf, 0, 0, 0, 0, 0, 0, 1}), true},
      {"fec0::1, past fe80::/10", V6({0xfec0, 0, 0, 0, 0, 0, 0, 1}), false},
      {"ff02::101 multicast", V6({0xff02, 0, 0, 0, 0, 0, 0, 0x101}), true},
      {"ff0e::1 multicast", V6({0xff0e, 0, 0, 0, 0, 0, 0, 1}), true},
      {"::ffff:127.0.0.1", V6({0, 0, 0, 0, 0, 0xffff, 0x7f00, 1}), true},
      {"::ffff:169.254.0.9", V6({0, 0, 0, 0, 0, 0xffff, 0xa9fe, 9}), true},
      {"::ffff:10.0.0.5, own as IPv4", V6({0, 0, 0, 0, 0, 0xffff, 0x0a00, 5}), true},
      {"::ffff:8.8.8.8", V6({0, 0, 0, 0, 0, 0xffff, 0x0808, 0x0808}), false},
      // Addresses that carry an IPv4 address are judged by it too.
      {"::2, IPv4-compatible 0.0.0.2", V6({0, 0, 0, 0, 0, 0, 0, 2}), true},
      {"::127.0.0.1 IPv4-compatible", V6({0, 0, 0, 0, 0, 0, 0x7f00, 1}), true},
      {"::10.0.0.5 IPv4-compatible, own", V6({0, 0, 0, 0, 0, 0, 0x0a00, 5}), true},
      {"::8.8.8.8 IPv4-compatible", V6({0, 0, 0, 0, 0, 0, 0x0808, 0x0808}), false},
      {"64:ff9b::7f00:1 NAT64 of loopback", V6({0x64, 0xff9b, 0, 0, 0, 0, 0x7f00, 1}), true},
      {"64:ff9b::e000:1 NAT64 of multicast", V6({0x64, 0xff9b, 0, 0, 0, 0, 0xe000, 1}), true},
      {"64:ff9b::ffff:ffff NAT64 of broadcast", V6({0x64, 0xff9b, 0, 0, 0, 0, 0xffff, 0xffff}), true},
      {"64:ff9b::c0a8:102 NAT64 of own", V6({0x64, 0xff9b, 0, 0, 0, 0, 0xc0a8, 0x102}), true},
      {"64:ff9b::808:808 NAT64 of 8.8.8.8", V6({0x64, 0xff9b, 0, 0, 0, 0, 0x0808, 0x0808}), false},
      {"64:ff9b:1::7f00:1, NAT64 local use", V6({0x64, 0xff9b, 1, 0, 0, 0, 0x7f00, 1}), true},
      // Where the local-use prefix carries its IPv4 address cannot be told: all of it is refused.
      {"64:ff9b:1::808:808, NAT64 local use", V6({0x64, 0xff9b, 1, 0, 0, 0, 0x0808, 0x0808}), true},
      {"64:ff9b:1:ffff:ffff:ffff:ffff:ffff", V6({0x64, 0xff9b, 1, 0xffff, 0xffff, 0xffff, 0xffff, 0xffff}), true},
      {"64:ff9b:2::808:808, past the local-use /48", V6({0x64, 0xff9b, 2, 0, 0, 0, 0x0808, 0x0808}), false},
      {"::ffff:0:127.0.0.1, SIIT of loopback", V6({0, 0, 0, 0, 0xffff, 0, 0x7f00, 1}), true},
      {"::ffff:0:224.0.0.1, SIIT of multicast", V6({0, 0, 0, 0, 0xffff, 0, 0xe000, 1}), true},
      {"::ffff:0:10.0.0.5, SIIT of own", V6({0, 0, 0, 0, 0xffff, 0, 0x0a00, 5}), true},
      {"::ffff:0:8.8.8.8, SIIT", V6({0, 0, 0, 0, 0xffff, 0, 0x0808, 0x0808}), false},
      {"::1:ffff:0:7f00:1, not SIIT", V6({0, 0, 0, 1, 0xffff, 0, 0x7f00, 1}), false},
      {"2002:7f00:1::1 6to4 of loopback", V6({0x2002, 0x7f00, 1, 0, 0, 0, 0, 1}), true},
      {"2002:a9fe:101:: 6to4 of link-local", V6({0x2002, 0xa9fe, 0x101, 0, 0, 0, 0, 0}), true},
      {"2002::1 6to4 of 0.0.0.0", V6({0x2002, 0, 0, 0, 0, 0, 0, 1}), true},
      {"2002:a00:5::1 6to4 of own", V6({0x2002, 0x0a00, 5, 0, 0, 0, 0, 1}), true},
      {"2002:808:808::1 6to4 of 8.8.8.8", V6({0x2002, 0x0808, 0x0808, 0, 0, 0, 0, 1}), false},
      {"::1:0:0:1, not loopback", V6({0, 0, 0, 0, 1, 0, 0, 1}), false},
      {"own 2001:db8::5", V6({0x2001, 0xdb8, 0, 0, 0, 0, 0, 5}), true},
      {"own 2001:db8::5 with a zone", V6({0x2001, 0xdb8, 0, 0, 0, 0, 0, 5}, 7), true},
      {"2001:db8::6", V6({0x2001, 0xdb8, 0, 0, 0, 0, 0, 6}), false},
      {"2001:4860:4860::8888", V6({0x2001, 0x4860, 0x4860, 0, 0, 0, 0, 0x8888}), false},
  };
  for (const TCase& c : cases) {
    EXPECT_EQ(IsRefusedServerAddress(c.Address, own), c.Refused) << c.Name;
  }
  // When this PC's own addresses cannot be read, any address may be one: all are refused.
  EXPECT_TRUE(IsRefusedServerAddress(V4(0x08080808), {}));
  // The table lets this same address through, so the refusal here comes from the empty own list
  // alone, for IPv6 as for IPv4.
  EXPECT_TRUE(IsRefusedServerAddress(V6({0x2001, 0x4860, 0x4860, 0, 0, 0, 0, 0x8888}), {}));
  // The same bytes as another family are another address.
  EXPECT_FALSE(IsRefusedServerAddress(V6({0x0a00, 5, 0, 0, 0, 0, 0, 0}), own));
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
      {"[fe80::1]", true},
      {"::127.0.0.1", true},
      {"[::7f00:1]", true},
      {"64:ff9b::7f00:1", true},
      {"[64:FF9B::127.0.0.1]", true},
      {"2002:7f00:1::1", true},
      {"2002:a9fe::%4", true},
      {"64:ff9b::808:808", false},
      {"2002:808:808::1", false},
      {"ntp.example.ru", false},  // names are not resolved here
      {"10.0.0.1", false},
      {"127.0.0.1.example", false},
      {"2001:db8::1", false},
      {"::ffff:8.8.8.8", false},
      {"1270.0.0.1", false},
      // Other spellings of a local IPv4 address, as the systems' resolvers read them.
      {"127.1", true},
      {"2130706433", true},
      {"0x7f000001", true},
      {"0177.0.0.1", true},
      {"0x7f.1", true},
      {"0", true},
      {"169.16689153", true},
      {"0xe0000001", true},
      {"4294967295", true},
      {"134744072", false},  // 8.8.8.8
      {"10.1", false},
      {"4294967296", false},  // no address: a name, judged once resolved
      // Other names of this PC's loopback.
      {"localhost.", true},
      {"localhost.localdomain", true},
      {"LOCALHOST.LOCALDOMAIN.", true},
      {"localhost6", true},
      {"ip6-localhost", true},
      {"ip6-loopback", true},
      {"ntp.localhost", true},
      {"a.b.LocalHost.", true},
      {"notlocalhost", false},
      {"localhost.example.ru", false},
      // IPv4-translated (SIIT) and NAT64's local-use prefix.
      {"::ffff:0:127.0.0.1", true},
      {"[::ffff:0:7f00:1]", true},
      {"::ffff:0:8.8.8.8", false},
      {"64:ff9b:1::7f00:1", true},
      {"64:ff9b:1::808:808", true},
      {"64:ff9b:2::808:808", false},
  };
  for (const auto& [text, refused] : cases) EXPECT_EQ(IsRefusedServerText(text), refused) << text;
}

}  // namespace
}  // namespace horalink::time_service_link
