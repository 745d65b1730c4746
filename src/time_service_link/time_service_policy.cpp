// The machine's list of servers the time service may use, and the addresses it refuses.
#include "time_service_link/time_service_policy.h"

#include <algorithm>
#include <optional>

#include "platform/ascii_case.h"
#include "sync/server_list.h"
#include "time_service_link/time_service_protocol.h"

namespace horalink::time_service_link {
namespace {

std::string_view Trim(std::string_view text) {
  const auto blank = [](char c) { return c == ' ' || c == '\t'; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  return text;
}

// The host without the brackets of an IPv6 literal.
std::string_view Unbracketed(std::string_view host) {
  if (host.size() >= 2 && host.front() == '[' && host.back() == ']') return host.substr(1, host.size() - 2);
  return host;
}

// True for a text with more than one ':', which only an IPv6 literal has.
bool IsBareIPv6(std::string_view host) {
  const size_t colon = host.find(':');
  return colon != std::string_view::npos && host.find(':', colon + 1) != std::string_view::npos;
}

bool SameHost(std::string_view a, std::string_view b) {
  return platform::SameIgnoringAsciiCase(Unbracketed(a), Unbracketed(b));
}

// One entry as written: "host", "host:port", "[ipv6]" or "[ipv6]:port".
// A bare text with more than one ':' is an IPv6 literal without a port.
std::optional<TAllowedServer> ParseEntry(std::string_view entry) {
  if (entry.front() == '[') {
    const size_t close = entry.find(']');
    if (close == std::string_view::npos || close == 1) return std::nullopt;
    const std::string host(entry.substr(1, close - 1));
    const std::string_view after = Trim(entry.substr(close + 1));
    if (after.empty()) return TAllowedServer{host, kStandardNtpPort};
    if (after.front() != ':') return std::nullopt;
    const std::optional<int> port = ParsePort(Trim(after.substr(1)));
    if (!port) return std::nullopt;
    return TAllowedServer{host, *port};
  }
  if (IsBareIPv6(entry)) return TAllowedServer{std::string(entry), kStandardNtpPort};
  const size_t colon = entry.find(':');
  if (colon == std::string_view::npos) return TAllowedServer{std::string(entry), kStandardNtpPort};
  const std::string_view host = Trim(entry.substr(0, colon));
  const std::optional<int> port = ParsePort(Trim(entry.substr(colon + 1)));
  if (host.empty() || !port) return std::nullopt;
  return TAllowedServer{std::string(host), *port};
}

// The IPv4 address (host order) of an IPv4 address, or the one an IPv6
// address carries: IPv4-mapped ::ffff:0:0/96, IPv4-translated
// ::ffff:0:0:0/96 (SIIT, RFC 2765 section 2.1), IPv4-compatible ::/96 (:: and
// ::1 among them, as 0.0.0.0 and 0.0.0.1), NAT64's well-known prefix
// 64:ff9b::/96 (RFC 6052) and 6to4's 2002::/16 (RFC 3056); nothing for any other.
std::optional<uint32_t> EmbeddedIPv4(const platform::TIpAddress& address) {
  const auto& b = address.Bytes;
  const auto zero = [&](size_t from, size_t to) {
    return std::all_of(b.begin() + from, b.begin() + to, [](uint8_t x) { return x == 0; });
  };
  size_t first = 0;
  if (address.Family == platform::TAddressFamily::IPv6) {
    if (zero(0, 10) && b[10] == 0xFF && b[11] == 0xFF) {
      first = 12;  // mapped
    } else if (zero(0, 8) && b[8] == 0xFF && b[9] == 0xFF && zero(10, 12)) {
      first = 12;  // translated
    } else if (zero(0, 12)) {
      first = 12;  // compatible
    } else if (b[0] == 0x00 && b[1] == 0x64 && b[2] == 0xFF && b[3] == 0x9B && zero(4, 12)) {
      first = 12;  // NAT64
    } else if (b[0] == 0x20 && b[1] == 0x02) {
      first = 2;  // 6to4
    } else {
      return std::nullopt;
    }
  }
  return (uint32_t {b[first]} << 24) | (uint32_t {b[first + 1]} << 16) | (uint32_t {b[first + 2]} << 8) |
         uint32_t {b[first + 3]};
}

// True for an address in NAT64's local-use prefix 64:ff9b:1::/48 (RFC 8215).
// A network's own translator chooses where in it the IPv4 address goes
// (any prefix length of 48 to 96 bits, RFC 6052 section 2.2), so the
// address it carries cannot be told and the whole prefix is refused.
bool IsLocalUseNat64(const platform::TIpAddress& address) {
  const auto& b = address.Bytes;
  return address.Family == platform::TAddressFamily::IPv6 && b[0] == 0x00 && b[1] == 0x64 && b[2] == 0xFF &&
         b[3] == 0x9B && b[4] == 0x00 && b[5] == 0x01;
}

// Names every resolver may answer with this PC's own loopback address:
// "localhost" and the names of it in common hosts files; any name under
// "localhost." too (RFC 6761 section 6.3). A final '.' is ignored.
bool IsLocalhostName(std::string_view name) {
  if (!name.empty() && name.back() == '.') name.remove_suffix(1);
  static constexpr std::string_view kNames[] = {"localhost",     "localhost.localdomain", "localhost6",
                                                "ip6-localhost", "ip6-loopback",          "localhost6.localdomain6"};
  for (std::string_view known : kNames) {
    if (platform::SameIgnoringAsciiCase(name, known)) return true;
  }
  constexpr std::string_view kUnder = ".localhost";
  return name.size() > kUnder.size() &&
         platform::SameIgnoringAsciiCase(name.substr(name.size() - kUnder.size()), kUnder);
}

// The address an IPv6 literal names (brackets allowed, a zone after '%'
// ignored: it does not change the kind); nothing for any other text.
std::optional<platform::TIpAddress> IPv6Literal(std::string_view text) {
  text = Unbracketed(text);
  if (text.find(':') == std::string_view::npos) return std::nullopt;
  text = text.substr(0, text.find('%'));
  return platform::ParseAddressLiteral(text);
}

}  // namespace

std::optional<int> ParsePort(std::string_view text) {
  if (text.empty() || text.size() > 5) return std::nullopt;
  int value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  if (value < 1 || value > 65535) return std::nullopt;
  return value;
}


std::vector<TAllowedServer> AllowedServerEntries(std::string_view list) {
  std::vector<TAllowedServer> entries;
  size_t begin = 0;
  while (begin <= list.size()) {
    size_t end = list.find(';', begin);
    if (end == std::string_view::npos) end = list.size();
    const std::string_view text = Trim(list.substr(begin, end - begin));
    if (!text.empty()) {
      if (std::optional<TAllowedServer> entry = ParseEntry(text)) entries.push_back(std::move(*entry));
    }
    begin = end + 1;
  }
  return entries;
}

bool IsServerAllowed(std::string_view list, std::string_view host, int port) {
  if (host.empty()) return false;
  for (const TAllowedServer& entry : AllowedServerEntries(list)) {
    if (entry.Port == port && (entry.Host == "*" || SameHost(entry.Host, host))) return true;
  }
  return false;
}

std::string AllowedServerEntry(std::string_view host, int port) {
  const std::string_view trimmed = Unbracketed(Trim(host));
  if (port == kStandardNtpPort) return std::string(trimmed);
  const std::string port_text = ":" + std::to_string(port);
  if (IsBareIPv6(trimmed)) return "[" + std::string(trimmed) + "]" + port_text;
  return std::string(trimmed) + port_text;
}

std::string WithAllowedServer(std::string_view list, std::string_view host, int port) {
  const std::string_view trimmed = Trim(host);
  const std::string_view bare = Unbracketed(trimmed);
  const bool colon_ok = IsBareIPv6(bare) && bare.find_first_of("[]") == std::string_view::npos;
  // A bracket left in the name would make an entry the list cannot read back.
  if (bare.empty() || bare.find_first_of("; \t[]") != std::string_view::npos ||
      (bare.find(':') != std::string_view::npos && !colon_ok) || (bare != trimmed && !colon_ok) || port < 1 ||
      port > 65535 || IsServerAllowed(list, trimmed, port)) {
    return std::string(list);
  }
  std::string result(Trim(list));
  if (!result.empty() && result.back() != ';') result += ';';
  result += AllowedServerEntry(trimmed, port);
  return result;
}

std::string WithServersFirst(std::string_view list, std::string_view servers, int port) {
  std::string first;
  for (const std::string& name : sync::ParseServerList(servers)) first = WithAllowedServer(first, name, port);
  const std::string_view rest = Trim(list);
  if (first.empty()) return std::string(list);
  if (rest.empty()) return first;
  return first + ";" + std::string(rest);
}

bool IsLocalKindIPv4(uint32_t address) {
  const uint32_t first = address >> 24;
  return first == 127 || first == 0 || (address >> 16) == 0xA9FE || (address >> 28) == 0xE ||
         address == 0xFFFFFFFF;
}

bool IsLocalKindAddress(const platform::TIpAddress& address) {
  const std::optional<uint32_t> v4 = EmbeddedIPv4(address);
  if (v4 && IsLocalKindIPv4(*v4)) return true;
  if (address.Family == platform::TAddressFamily::IPv4) return false;
  const auto& b = address.Bytes;
  const bool link_local = b[0] == 0xFE && (b[1] & 0xC0) == 0x80;
  const bool multicast = b[0] == 0xFF;
  return link_local || multicast || IsLocalUseNat64(address);
}

bool IsRefusedServerAddress(const platform::TIpAddress& address,
                            const std::vector<platform::TIpAddress>& own_addresses) {
  // Unknown own addresses could be any: fail closed.
  if (own_addresses.empty() || IsLocalKindAddress(address)) return true;
  const std::optional<uint32_t> v4 = EmbeddedIPv4(address);
  return std::any_of(own_addresses.begin(), own_addresses.end(), [&](const platform::TIpAddress& own) {
    // The zone does not make another address of this PC; an address that
    // carries an IPv4 one reaches this PC when that is one of its own.
    if (v4 && EmbeddedIPv4(own) == v4) return true;
    return address.Family == platform::TAddressFamily::IPv6 && own.Family == platform::TAddressFamily::IPv6 &&
           own.Bytes == address.Bytes;
  });
}

bool IsRefusedServerText(std::string_view host) {
  const std::string_view text = Trim(host);
  if (text == "*" || IsLocalhostName(text)) return true;
  if (const std::optional<uint32_t> v4 = platform::ParseNumericIPv4(text)) return IsLocalKindIPv4(*v4);
  const std::optional<platform::TIpAddress> v6 = IPv6Literal(text);
  return v6 && IsLocalKindAddress(*v6);
}

}  // namespace horalink::time_service_link
