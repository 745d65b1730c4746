// The machine's list of servers the time service may be asked to use: one
// text of entries separated by ';', blanks around an entry and empty entries
// ignored; host names compare without regard to ASCII case. An entry "host"
// allows that host on the standard NTP port only; "host:port" allows that
// port only. "*" (or "*:port") stands for any host. An IPv6 literal is
// written "[2001:db8::1]" or "[2001:db8::1]:1123", or bare ("2001:db8::1")
// for the standard port; bracketed or not, it names the same host.
//
// And the addresses the service refuses to take a time from unless an
// administrator allows local servers: any user of the PC can answer there.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/network.h"
#include "platform/time_server_rules.h"

namespace horalink::time_service_link {

// A port 1..65535 written as 1 to 5 decimal digits; nothing otherwise.
std::optional<int> ParsePort(std::string_view text);

// One entry of the list: a host (or "*"; an IPv6 literal without brackets)
// and the one port it allows.
struct TAllowedServer {
  std::string Host;
  int Port = platform::kStandardNtpPort;
};

// The list's entries, trimmed, empty ones and ones with a bad port
// (not 1..65535) dropped, in their order.
std::vector<TAllowedServer> AllowedServerEntries(std::string_view list);

// True when an entry allows host on port. An empty list allows nothing.
bool IsServerAllowed(std::string_view list, std::string_view host, int port);

// The entry an administrator's Configurator writes for a server and port:
// "host" for the standard port, "host:port" otherwise; an IPv6 literal in
// brackets when a port follows it.
std::string AllowedServerEntry(std::string_view host, int port);

// The list with the entry for host and port added at its end; unchanged when
// they are already allowed, or host is empty, holds ';', blanks or a bracket
// (but around an IPv6 literal), or holds ':' without being an IPv6 literal.
std::string WithAllowedServer(std::string_view list, std::string_view host, int port);

// The list an administrator's install makes when it names servers: an entry
// for each name of servers (a server list, see server_list.h) on port, in
// their order, as WithAllowedServer adds them (a name it refuses is left
// out), then the entries of list as they were.
std::string WithServersFirst(std::string_view list, std::string_view servers, int port);

// True for an IPv4 address (host order) the service refuses by its kind:
// loopback 127.0.0.0/8, unspecified 0.0.0.0/8, link-local 169.254.0.0/16,
// multicast 224.0.0.0/4, broadcast 255.255.255.255.
bool IsLocalKindIPv4(uint32_t address);

// True for an address the service refuses by its kind: an IPv4 one above;
// IPv6 link-local fe80::/10, multicast ff00::/8, NAT64's local-use prefix
// 64:ff9b:1::/48 (where the IPv4 address it carries cannot be told); and an
// IPv6 address that carries an IPv4 address of a kind above: IPv4-mapped
// ::ffff:a.b.c.d, IPv4-translated ::ffff:0:a.b.c.d, IPv4-compatible
// ::a.b.c.d (so :: and ::1 too), NAT64 64:ff9b::a.b.c.d, 6to4 2002:AABB:CCDD::/48.
bool IsLocalKindAddress(const platform::TIpAddress& address);

// True when the service refuses to use address: of a kind above, or one of
// this PC's own addresses (an address that carries an IPv4 one as that
// IPv4 address). With no own addresses (they could not be read) every
// address is refused: any might be one of them.
bool IsRefusedServerAddress(const platform::TIpAddress& address,
                            const std::vector<platform::TIpAddress>& own_addresses);

// True when host, as written, names a server the service would refuse
// whatever it resolves to: "*", "localhost" and its other usual names
// ("localhost.localdomain", "ip6-localhost", any name under "localhost"...),
// an IPv4 address of a kind above in any text the systems' resolvers read
// as one (platform::ParseNumericIPv4: "127.1", "2130706433", "0x7f000001"),
// or an IPv6 literal (bracketed or not, a zone ignored) of a kind above.
// Names are not resolved here.
bool IsRefusedServerText(std::string_view host);

}  // namespace horalink::time_service_link
