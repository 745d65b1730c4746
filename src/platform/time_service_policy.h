// The machine's list of servers the time service may be asked to use: one
// text of entries separated by ';', blanks around an entry and empty entries
// ignored; host names compare without regard to ASCII case. An entry "host"
// allows that host on the standard NTP port only; "host:port" allows that
// port only. "*" (or "*:port") stands for any host.
//
// And the addresses the service refuses to take a time from unless an
// administrator allows local servers: any user of the PC can answer there.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace horalink::platform {

// One entry of the list: a host (or "*") and the one port it allows.
struct TAllowedServer {
  std::string Host;
  int Port = 123;
};

// The list's entries, trimmed, empty ones and ones with a bad port
// (not 1..65535) dropped, in their order.
std::vector<TAllowedServer> AllowedServerEntries(std::string_view list);

// True when an entry allows host on port. An empty list allows nothing.
bool IsServerAllowed(std::string_view list, std::string_view host, int port);

// The entry an administrator's Configurator writes for a server and port:
// "host" for the standard port, "host:port" otherwise.
std::string AllowedServerEntry(std::string_view host, int port);

// The list with the entry for host and port added at its end; unchanged when
// they are already allowed, or host is empty or holds ';' or ':'.
std::string WithAllowedServer(std::string_view list, std::string_view host, int port);

// True for an IPv4 address (host order) the service refuses by its kind:
// loopback 127.0.0.0/8, unspecified 0.0.0.0/8, link-local 169.254.0.0/16,
// multicast 224.0.0.0/4, broadcast 255.255.255.255.
bool IsLocalKindIPv4(uint32_t address);

// True when the service refuses to use address: of a kind above, or one of
// this PC's own addresses.
bool IsRefusedServerAddress(uint32_t address, const std::vector<uint32_t>& own_addresses);

// True when host, as written, names a server the service would refuse
// whatever it resolves to: "*", "localhost", a dotted IPv4 address of a kind
// above, or an IPv6 literal that is unspecified, loopback, link-local or
// multicast. Names are not resolved here.
bool IsRefusedServerText(std::string_view host);

}  // namespace horalink::platform
