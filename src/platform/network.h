// UDP over IPv4 and IPv6: name resolution, datagram sockets, this PC's addresses.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace horalink::platform {

constexpr uint32_t kLoopbackAddress = 0x7F000001;  // 127.0.0.1, host order

enum class TAddressFamily { IPv4, IPv6 };

// One IP address of either family. An IPv4 address keeps its four bytes in
// Bytes[0..3] (network order) and the rest zero; ScopeId is the IPv6 zone
// (the interface of a link-local address), 0 for none.
struct TIpAddress {
  TAddressFamily Family = TAddressFamily::IPv4;
  std::array<uint8_t, 16> Bytes {};
  uint32_t ScopeId = 0;

  bool operator==(const TIpAddress&) const = default;

  // The IPv4 address in host order; 0 for an IPv6 address.
  uint32_t IPv4() const;
};

// The IPv4 address of a host-order number.
TIpAddress IPv4Address(uint32_t host_order);
// The IPv6 loopback address ::1.
TIpAddress IPv6Loopback();

// The address's text: dotted IPv4, or IPv6 in its shortest form (RFC 5952),
// with "%<scope>" when it has a zone; never bracketed.
std::string FormatAddress(const TIpAddress& address);

// The address a literal text names: dotted IPv4 ("a.b.c.d", four decimal
// parts), or IPv6 with or without brackets ("::1", "[::1]"); nothing for a
// host name or anything else.
std::optional<TIpAddress> ParseAddressLiteral(std::string_view text);

// The IPv4 address (host order) a numeric host text names as the systems'
// resolvers read it (inet_aton on Linux, inet_addr and getaddrinfo on
// Windows): one to four parts separated by '.', each decimal, octal (a
// leading 0) or hexadecimal (a leading 0x or 0X); every part but the last
// is one byte, the last fills the bytes left ("127.1", "2130706433" and
// "0x7f000001" are all 127.0.0.1). Nothing for any other text. Only for
// judging what a text may reach: a literal to connect to is
// ParseAddressLiteral's.
std::optional<uint32_t> ParseNumericIPv4(std::string_view text);

// Dotted form of a host-order IPv4 address.
std::string FormatIPv4(uint32_t address);

// One received datagram; the port in host order.
struct TDatagram {
  TIpAddress Address;
  uint16_t Port = 0;
  std::string Payload;  // one character per byte
};

// A UDP socket of one address family. Errors raise EIdSocketError with the
// system's text.
class IUdpSocket {
 public:
  virtual ~IUdpSocket() = default;
  // Binds to an address of the socket's family and a port (0: any free port).
  virtual void Bind(const TIpAddress& address, uint16_t port) = 0;
  virtual uint16_t LocalPort() = 0;
  virtual void SendTo(const TIpAddress& address, uint16_t port, const std::string& payload) = 0;
  // Waits at most timeout_ms for one datagram; nothing when none came.
  // A payload longer than max_bytes is cut to max_bytes.
  virtual std::optional<TDatagram> ReceiveFrom(int timeout_ms, size_t max_bytes) = 0;
};

class INetwork {
 public:
  virtual ~INetwork() = default;
  // Every address a host name or address literal resolves to, of both
  // families, in the order the system prefers, without repeats. A literal
  // (ParseAddressLiteral) is itself, resolved without a lookup. Raises
  // EIdSocketError when there is none.
  virtual std::vector<TIpAddress> Resolve(const std::string& host) = 0;
  virtual std::unique_ptr<IUdpSocket> OpenUdpSocket(TAddressFamily family) = 0;
  // This PC's own addresses of both families, as its network interfaces
  // hold them now, loopback included; empty when they cannot be listed.
  virtual std::vector<TIpAddress> LocalAddresses() = 0;
  // A steady millisecond count for bounding waits; not the time of day.
  virtual uint64_t MonotonicMilliseconds() = 0;
};

}  // namespace horalink::platform
