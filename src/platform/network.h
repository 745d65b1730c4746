// UDP over IPv4: name resolution and datagram sockets.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace horalink::platform {

constexpr uint32_t kLoopbackAddress = 0x7F000001;  // 127.0.0.1, host order

// One received datagram; address and port in host order.
struct TDatagram {
  uint32_t Address = 0;
  uint16_t Port = 0;
  std::string Payload;  // one character per byte
};

// A UDP socket. Errors raise EIdSocketError with the system's text.
class IUdpSocket {
 public:
  virtual ~IUdpSocket() = default;
  // Binds to an address and port (0: any free port).
  virtual void Bind(uint32_t address, uint16_t port) = 0;
  virtual uint16_t LocalPort() = 0;
  virtual void SendTo(uint32_t address, uint16_t port, const std::string& payload) = 0;
  // Waits at most timeout_ms for one datagram; nothing when none came.
  // A payload longer than max_bytes is cut to max_bytes.
  virtual std::optional<TDatagram> ReceiveFrom(int timeout_ms, size_t max_bytes) = 0;
};

class INetwork {
 public:
  virtual ~INetwork() = default;
  // Resolves a host name or dotted address to an IPv4 address (host order);
  // raises EIdSocketError when it cannot.
  virtual uint32_t ResolveIPv4(const std::string& host) = 0;
  virtual std::unique_ptr<IUdpSocket> OpenUdpSocket() = 0;
  // This PC's own IPv4 addresses (host order), as its network interfaces
  // hold them now, loopback included; empty when they cannot be listed.
  virtual std::vector<uint32_t> LocalIPv4Addresses() = 0;
  // A steady millisecond count for bounding waits; not the time of day.
  virtual uint64_t MonotonicMilliseconds() = 0;
};

// Dotted form of a host-order IPv4 address.
std::string FormatIPv4(uint32_t address);

}  // namespace horalink::platform
