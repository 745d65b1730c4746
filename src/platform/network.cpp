// IP addresses of both families: their text, and reading an address literal.
#include "platform/network.h"

#include <cstdio>

namespace horalink::platform {
namespace {

// Reads a decimal number of at most max_digits digits at text[pos...],
// advancing pos; nothing when there is no digit.
std::optional<uint32_t> ReadDecimal(std::string_view text, size_t& pos, int max_digits) {
  uint32_t value = 0;
  int digits = 0;
  while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9' && digits < max_digits) {
    value = value * 10 + static_cast<uint32_t>(text[pos] - '0');
    ++pos;
    ++digits;
  }
  if (digits == 0) return std::nullopt;
  return value;
}

// Four decimal parts 0..255 separated by dots, nothing else.
std::optional<std::array<uint8_t, 4>> ParseDotted(std::string_view text) {
  std::array<uint8_t, 4> bytes {};
  size_t pos = 0;
  for (int part = 0; part < 4; ++part) {
    if (part > 0) {
      if (pos >= text.size() || text[pos] != '.') return std::nullopt;
      ++pos;
    }
    const size_t start = pos;
    const auto value = ReadDecimal(text, pos, 3);
    if (!value || *value > 255) return std::nullopt;
    // "01" is octal to some readers: refuse leading zeros rather than guess.
    if (pos - start > 1 && text[start] == '0') return std::nullopt;
    bytes[static_cast<size_t>(part)] = static_cast<uint8_t>(*value);
  }
  if (pos != text.size()) return std::nullopt;
  return bytes;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The eight groups of an IPv6 address (RFC 4291 section 2.2 text forms),
// with an IPv4 tail allowed in the last 32 bits.
std::optional<std::array<uint8_t, 16>> ParseIPv6(std::string_view text) {
  std::array<uint16_t, 8> head {};
  std::array<uint16_t, 8> tail {};
  size_t head_count = 0;
  size_t tail_count = 0;
  bool compressed = false;
  size_t pos = 0;
  if (text.substr(0, 2) == "::") {
    compressed = true;
    pos = 2;
  } else if (!text.empty() && text[0] == ':') {
    return std::nullopt;
  }
  while (pos < text.size()) {
    auto& groups = compressed ? tail : head;
    size_t& count = compressed ? tail_count : head_count;
    if (head_count + tail_count >= 8) return std::nullopt;
    // An IPv4 tail: the rest holds a dot before any further colon.
    const size_t next_colon = text.find(':', pos);
    const size_t next_dot = text.find('.', pos);
    if (next_dot != std::string_view::npos && (next_colon == std::string_view::npos || next_dot < next_colon)) {
      if (head_count + tail_count > 6) return std::nullopt;
      const auto v4 = ParseDotted(text.substr(pos));
      if (!v4) return std::nullopt;
      groups[count++] = static_cast<uint16_t>(((*v4)[0] << 8) | (*v4)[1]);
      groups[count++] = static_cast<uint16_t>(((*v4)[2] << 8) | (*v4)[3]);
      pos = text.size();
      break;
    }
    uint32_t value = 0;
    int digits = 0;
    while (pos < text.size() && HexDigit(text[pos]) >= 0) {
      if (++digits > 4) return std::nullopt;
      value = value * 16 + static_cast<uint32_t>(HexDigit(text[pos]));
      ++pos;
    }
    if (digits == 0) return std::nullopt;
    groups[count++] = static_cast<uint16_t>(value);
    if (pos == text.size()) break;
    if (text[pos] != ':') return std::nullopt;
    ++pos;
    if (pos < text.size() && text[pos] == ':') {
      if (compressed) return std::nullopt;
      compressed = true;
      ++pos;
    } else if (pos == text.size()) {
      return std::nullopt;  // a trailing single colon
    }
  }
  const size_t total = head_count + tail_count;
  if (compressed ? total > 7 : total != 8) return std::nullopt;
  std::array<uint16_t, 8> all {};
  for (size_t i = 0; i < head_count; ++i) all[i] = head[i];
  for (size_t i = 0; i < tail_count; ++i) all[8 - tail_count + i] = tail[i];
  std::array<uint8_t, 16> bytes {};
  for (size_t i = 0; i < 8; ++i) {
    bytes[2 * i] = static_cast<uint8_t>(all[i] >> 8);
    bytes[2 * i + 1] = static_cast<uint8_t>(all[i] & 0xFF);
  }
  return bytes;
}

// One part of a numeric IPv4 text: 0x or 0X and hexadecimal digits, 0 and
// octal digits, or decimal digits; nothing when it has no digits, a digit
// its base lacks, or a value beyond 32 bits.
std::optional<uint64_t> NumericPart(std::string_view part) {
  unsigned base = 10;
  if (part.size() >= 2 && part[0] == '0' && (part[1] == 'x' || part[1] == 'X')) {
    base = 16;
    part.remove_prefix(2);
  } else if (part.size() >= 2 && part[0] == '0') {
    base = 8;
    part.remove_prefix(1);
  }
  if (part.empty()) return std::nullopt;
  uint64_t value = 0;
  for (char c : part) {
    const int digit = HexDigit(c);
    if (digit < 0 || static_cast<unsigned>(digit) >= base) return std::nullopt;
    value = value * base + static_cast<unsigned>(digit);
    if (value > 0xFFFFFFFFu) return std::nullopt;
  }
  return value;
}

}  // namespace

std::optional<uint32_t> ParseNumericIPv4(std::string_view text) {
  std::array<uint64_t, 4> parts {};
  size_t count = 0;
  while (true) {
    if (count == parts.size()) return std::nullopt;
    const size_t dot = text.find('.');
    const std::optional<uint64_t> part = NumericPart(text.substr(0, dot));
    if (!part) return std::nullopt;
    parts[count++] = *part;
    if (dot == std::string_view::npos) break;
    text.remove_prefix(dot + 1);
  }
  uint64_t address = 0;
  for (size_t i = 0; i + 1 < count; ++i) {
    if (parts[i] > 0xFF) return std::nullopt;
    address |= parts[i] << (8 * (3 - i));
  }
  // The last part fills the 4 - (count - 1) bytes that are left.
  const uint64_t last = parts[count - 1];
  if (last >> (8 * (5 - count)) != 0) return std::nullopt;
  return static_cast<uint32_t>(address | last);
}

uint32_t TIpAddress::IPv4() const {
  if (Family != TAddressFamily::IPv4) return 0;
  return (static_cast<uint32_t>(Bytes[0]) << 24) | (static_cast<uint32_t>(Bytes[1]) << 16) |
         (static_cast<uint32_t>(Bytes[2]) << 8) | Bytes[3];
}

TIpAddress IPv4Address(uint32_t host_order) {
  TIpAddress address;
  address.Bytes[0] = static_cast<uint8_t>(host_order >> 24);
  address.Bytes[1] = static_cast<uint8_t>(host_order >> 16);
  address.Bytes[2] = static_cast<uint8_t>(host_order >> 8);
  address.Bytes[3] = static_cast<uint8_t>(host_order);
  return address;
}

TIpAddress IPv6Loopback() {
  TIpAddress address;
  address.Family = TAddressFamily::IPv6;
  address.Bytes[15] = 1;
  return address;
}

std::string FormatIPv4(uint32_t a) {
  return std::to_string(a >> 24) + "." + std::to_string((a >> 16) & 0xFF) + "." + std::to_string((a >> 8) & 0xFF) +
         "." + std::to_string(a & 0xFF);
}

std::string FormatAddress(const TIpAddress& address) {
  if (address.Family == TAddressFamily::IPv4) return FormatIPv4(address.IPv4());
  std::array<uint16_t, 8> groups {};
  for (size_t i = 0; i < 8; ++i) groups[i] = static_cast<uint16_t>((address.Bytes[2 * i] << 8) | address.Bytes[2 * i + 1]);
  // The IPv4-mapped form keeps its dotted tail (RFC 5952 section 5).
  const bool mapped = groups[0] == 0 && groups[1] == 0 && groups[2] == 0 && groups[3] == 0 && groups[4] == 0 &&
                      groups[5] == 0xFFFF;
  const size_t hex_groups = mapped ? 6 : 8;
  // The longest run of two or more zero groups, the first of equals, becomes "::".
  size_t best_start = hex_groups;
  size_t best_length = 1;
  for (size_t i = 0; i < hex_groups;) {
    if (groups[i] != 0) {
      ++i;
      continue;
    }
    size_t j = i;
    while (j < hex_groups && groups[j] == 0) ++j;
    if (j - i > best_length) {
      best_start = i;
      best_length = j - i;
    }
    i = j;
  }
  std::string text;
  char group[8];
  for (size_t i = 0; i < hex_groups; ++i) {
    if (i == best_start) {
      text += "::";
      i += best_length - 1;
      continue;
    }
    if (!text.empty() && text.back() != ':') text += ':';
    std::snprintf(group, sizeof group, "%x", groups[i]);
    text += group;
  }
  if (mapped) {
    if (text.back() != ':') text += ':';
    text += std::to_string(address.Bytes[12]) + "." + std::to_string(address.Bytes[13]) + "." +
            std::to_string(address.Bytes[14]) + "." + std::to_string(address.Bytes[15]);
  }
  if (address.ScopeId != 0) text += "%" + std::to_string(address.ScopeId);
  return text;
}

std::optional<TIpAddress> ParseAddressLiteral(std::string_view text) {
  if (const auto v4 = ParseDotted(text)) {
    TIpAddress address;
    for (size_t i = 0; i < 4; ++i) address.Bytes[i] = (*v4)[i];
    return address;
  }
  if (text.size() >= 2 && text.front() == '[' && text.back() == ']') text = text.substr(1, text.size() - 2);
  if (text.find(':') == std::string_view::npos) return std::nullopt;
  uint32_t scope = 0;
  const size_t percent = text.find('%');
  if (percent != std::string_view::npos) {
    // Only a numeric zone: an interface name would need the system to read.
    size_t pos = percent + 1;
    const auto value = ReadDecimal(text, pos, 9);
    if (!value || pos != text.size()) return std::nullopt;
    scope = *value;
    text = text.substr(0, percent);
  }
  const auto bytes = ParseIPv6(text);
  if (!bytes) return std::nullopt;
  TIpAddress address;
  address.Family = TAddressFamily::IPv6;
  address.Bytes = *bytes;
  address.ScopeId = scope;
  return address;
}

}  // namespace horalink::platform
