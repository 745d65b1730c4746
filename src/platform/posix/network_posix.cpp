// UDP over BSD sockets, IPv4 and IPv6.
#include <arpa/inet.h>
#include <ifaddrs.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include "platform/exception.h"
#include "platform/system_services.h"

namespace horalink::platform {
namespace {

// Opens UDP sockets, resolves host names, lists the machine's addresses and reads a monotonic
// clock. MakeAddress turns a TIpAddress and port into the socket structure that bind and sendto
// take; AddressOf and PortOf turn the system's structures back. The structure follows the family
// of the address, not of the socket, so a caller must use addresses of the family the socket was
// opened with. When opening, binding, sending or receiving fails, the error is raised as
// EIdSocketError from errno, so ThrowSocketError must be called before anything else can change
// errno.
[[noreturn]] void ThrowSocketError(const char* operation) {
  // Copied first, because building the message makes calls that may overwrite errno.
  const int code = errno;
  throw EIdSocketError(std::string("Socket error ") + std::to_string(code) + " (" + operation +
                        "): " + TrimSystemMessage(std::strerror(code)));
}

// The socket address of an address and port; its length in length.
sockaddr_storage MakeAddress(const TIpAddress& address, uint16_t port, socklen_t& length) {
  // Zeroed, so the fields not set below, such as the IPv6 flow information, go to the system as 0.
  sockaddr_storage storage {};
  if (address.Family == TAddressFamily::IPv4) {
    auto& sa = reinterpret_cast<sockaddr_in&>(storage);
    sa.sin_family = AF_INET;
    sa.sin_addr.s_addr = htonl(address.IPv4());
    sa.sin_port = htons(port);
    length = sizeof(sockaddr_in);
  } else {
    auto& sa = reinterpret_cast<sockaddr_in6&>(storage);
    sa.sin6_family = AF_INET6;
    std::memcpy(sa.sin6_addr.s6_addr, address.Bytes.data(), 16);
    // A link-local address is ambiguous without its interface, so the scope goes along in both
    // directions.
    sa.sin6_scope_id = address.ScopeId;
    sa.sin6_port = htons(port);
    length = sizeof(sockaddr_in6);
  }
  return storage;
}

// The address of a socket address of either family; nothing for another family.
std::optional<TIpAddress> AddressOf(const sockaddr* sa) {
  // getifaddrs lists interfaces that have no address with a null pointer, and LocalAddresses
  // passes it straight in.
  if (sa == nullptr) return std::nullopt;
  if (sa->sa_family == AF_INET) {
    return IPv4Address(ntohl(reinterpret_cast<const sockaddr_in*>(sa)->sin_addr.s_addr));
  }
  if (sa->sa_family == AF_INET6) {
    const auto* sa6 = reinterpret_cast<const sockaddr_in6*>(sa);
    TIpAddress address;
    address.Family = TAddressFamily::IPv6;
    std::memcpy(address.Bytes.data(), sa6->sin6_addr.s6_addr, 16);
    address.ScopeId = sa6->sin6_scope_id;
    return address;
  }
  return std::nullopt;
}

uint16_t PortOf(const sockaddr_storage& storage) {
  if (storage.ss_family == AF_INET6) return ntohs(reinterpret_cast<const sockaddr_in6&>(storage).sin6_port);
  return ntohs(reinterpret_cast<const sockaddr_in&>(storage).sin_port);
}

// Owns one descriptor from construction to destruction. When the constructor throws for a failed
// socket call, the destructor does not run, so no invalid descriptor is closed.
class PosixUdpSocket final : public IUdpSocket {
 public:
  explicit PosixUdpSocket(TAddressFamily family)
      : fd_(socket(family == TAddressFamily::IPv6 ? AF_INET6 : AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0)) {
    if (fd_ < 0) ThrowSocketError("socket");
    if (family == TAddressFamily::IPv6) {
      // IPv6 only: an IPv4 server gets a socket of its own family.
      const int on = 1;
      setsockopt(fd_, IPPROTO_IPV6, IPV6_V6ONLY, &on, sizeof on);
    }
  }
  ~PosixUdpSocket() override { close(fd_); }

  void Bind(const TIpAddress& address, uint16_t port) override {
    socklen_t length = 0;
    const sockaddr_storage sa = MakeAddress(address, port, length);
    if (bind(fd_, reinterpret_cast<const sockaddr*>(&sa), length) != 0) ThrowSocketError("bind");
  }

  // After a Bind to port 0 this is how the caller learns which port the system picked.
  uint16_t LocalPort() override {
    sockaddr_storage sa {};
    socklen_t len = sizeof sa;
    if (getsockname(fd_, reinterpret_cast<sockaddr*>(&sa), &len) != 0) ThrowSocketError("getsockname");
    return PortOf(sa);
  }

  void SendTo(const TIpAddress& address, uint16_t port, const std::string& payload) override {
    socklen_t length = 0;
    const sockaddr_storage sa = MakeAddress(address, port, length);
    if (sendto(fd_, payload.data(), payload.size(), 0, reinterpret_cast<const sockaddr*>(&sa), length) < 0) {
      ThrowSocketError("sendto");
    }
  }

  // Waits for one datagram and returns nothing when the time runs out. A signal that interrupts
  // the wait restarts it instead of raising an error.
  std::optional<TDatagram> ReceiveFrom(int timeout_ms, size_t max_bytes) override {
    pollfd p {fd_, POLLIN, 0};
    int ready;
    do {
      // poll takes a negative timeout as waiting forever, so zero and negative values both become
      // a check that returns at once.
      ready = poll(&p, 1, timeout_ms > 0 ? timeout_ms : 0);
    } while (ready < 0 && errno == EINTR);
    if (ready < 0) ThrowSocketError("poll");
    if (ready == 0) return std::nullopt;

    // The extra byte keeps the buffer from being empty when max_bytes is 0.
    std::vector<char> buffer(max_bytes + 1);
    sockaddr_storage from {};
    socklen_t len = sizeof from;
    // With MSG_TRUNC the result is the datagram's full length, even when only max_bytes of it were
    // stored.
    const ssize_t n = recvfrom(fd_, buffer.data(), max_bytes, MSG_TRUNC, reinterpret_cast<sockaddr*>(&from), &len);
    if (n < 0) ThrowSocketError("recvfrom");
    TDatagram d;
    d.Address = AddressOf(reinterpret_cast<const sockaddr*>(&from)).value_or(TIpAddress {});
    d.Port = PortOf(from);
    // Cut to what was stored: with max_bytes 512, a datagram of 1500 bytes gives n = 1500 and a
    // payload of 512.
    d.Payload.assign(buffer.data(), std::min(static_cast<size_t>(n), max_bytes));
    return d;
  }

 private:
  int fd_;
};

class PosixNetwork final : public INetwork {
 public:
  std::vector<TIpAddress> Resolve(const std::string& host) override {
    if (const auto literal = ParseAddressLiteral(host)) return {*literal};
    addrinfo hints {};
    hints.ai_family = AF_UNSPEC;
    // Naming one socket type keeps getaddrinfo from listing each address once per type.
    hints.ai_socktype = SOCK_DGRAM;
    addrinfo* found = nullptr;
    const int rc = getaddrinfo(host.c_str(), nullptr, &hints, &found);
    if (rc != 0 || found == nullptr) {
      throw EIdSocketError("Host not found: " + host + " (" + gai_strerror(rc) + ")");
    }
    std::vector<TIpAddress> addresses;
    for (const addrinfo* item = found; item != nullptr; item = item->ai_next) {
      const auto address = AddressOf(item->ai_addr);
      // Drops other families and repeats, while keeping the resolver's order of preference.
      if (address && std::find(addresses.begin(), addresses.end(), *address) == addresses.end()) {
        addresses.push_back(*address);
      }
    }
    // Freed before the check for an empty result, so that the throw does not leak the list.
    freeaddrinfo(found);
    if (addresses.empty()) throw EIdSocketError("Host not found: " + host + " (no IPv4 or IPv6 address)");
    return addresses;
  }

  std::unique_ptr<IUdpSocket> OpenUdpSocket(TAddressFamily family) override {
    return std::make_unique<PosixUdpSocket>(family);
  }

  // Includes loopback addresses and keeps the system's order; a failed query gives an empty list,
  // not an exception.
  std::vector<TIpAddress> LocalAddresses() override {
    std::vector<TIpAddress> addresses;
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) return addresses;
    for (const ifaddrs* item = list; item != nullptr; item = item->ifa_next) {
      if (const auto address = AddressOf(item->ifa_addr)) addresses.push_back(*address);
    }
    freeifaddrs(list);
    return addresses;
  }

  uint64_t MonotonicMilliseconds() override {
    timespec ts {};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    // Whole milliseconds, rounded down: 5 s and 250,900,000 ns give 5250.
    return static_cast<uint64_t>(ts.tv_sec) * 1000u + static_cast<uint64_t>(ts.tv_nsec) / 1000000u;
  }
};

}  // namespace

std::unique_ptr<INetwork> CreateNetwork() { return std::make_unique<PosixNetwork>(); }

}  // namespace horalink::platform
