// UDP over BSD sockets.
#include <arpa/inet.h>
#include <ifaddrs.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "platform/exception.h"
#include "platform/system_services.h"

namespace horalink::platform {
namespace {

[[noreturn]] void ThrowSocketError(const char* operation) {
  const int code = errno;
  throw EIdSocketError(std::string("Socket error ") + std::to_string(code) + " (" + operation +
                        "): " + TrimSystemMessage(std::strerror(code)));
}

sockaddr_in MakeAddress(uint32_t address, uint16_t port) {
  sockaddr_in sa {};
  sa.sin_family = AF_INET;
  sa.sin_addr.s_addr = htonl(address);
  sa.sin_port = htons(port);
  return sa;
}

class PosixUdpSocket final : public IUdpSocket {
 public:
  PosixUdpSocket() : fd_(socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0)) {
    if (fd_ < 0) ThrowSocketError("socket");
  }
  ~PosixUdpSocket() override { close(fd_); }

  void Bind(uint32_t address, uint16_t port) override {
    const sockaddr_in sa = MakeAddress(address, port);
    if (bind(fd_, reinterpret_cast<const sockaddr*>(&sa), sizeof sa) != 0) ThrowSocketError("bind");
  }

  uint16_t LocalPort() override {
    sockaddr_in sa {};
    socklen_t len = sizeof sa;
    if (getsockname(fd_, reinterpret_cast<sockaddr*>(&sa), &len) != 0) ThrowSocketError("getsockname");
    return ntohs(sa.sin_port);
  }

  void SendTo(uint32_t address, uint16_t port, const std::string& payload) override {
    const sockaddr_in sa = MakeAddress(address, port);
    if (sendto(fd_, payload.data(), payload.size(), 0, reinterpret_cast<const sockaddr*>(&sa), sizeof sa) < 0) {
      ThrowSocketError("sendto");
    }
  }

  std::optional<TDatagram> ReceiveFrom(int timeout_ms, size_t max_bytes) override {
    pollfd p {fd_, POLLIN, 0};
    int ready;
    do {
      ready = poll(&p, 1, timeout_ms > 0 ? timeout_ms : 0);
    } while (ready < 0 && errno == EINTR);
    if (ready < 0) ThrowSocketError("poll");
    if (ready == 0) return std::nullopt;

    std::vector<char> buffer(max_bytes + 1);
    sockaddr_in from {};
    socklen_t len = sizeof from;
    const ssize_t n = recvfrom(fd_, buffer.data(), max_bytes, MSG_TRUNC, reinterpret_cast<sockaddr*>(&from), &len);
    if (n < 0) ThrowSocketError("recvfrom");
    TDatagram d;
    d.Address = ntohl(from.sin_addr.s_addr);
    d.Port = ntohs(from.sin_port);
    d.Payload.assign(buffer.data(), std::min(static_cast<size_t>(n), max_bytes));
    return d;
  }

 private:
  int fd_;
};

class PosixNetwork final : public INetwork {
 public:
  uint32_t ResolveIPv4(const std::string& host) override {
    addrinfo hints {};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_DGRAM;
    addrinfo* found = nullptr;
    const int rc = getaddrinfo(host.c_str(), nullptr, &hints, &found);
    if (rc != 0 || found == nullptr) {
      throw EIdSocketError("Host not found: " + host + " (" + gai_strerror(rc) + ")");
    }
    const uint32_t address = ntohl(reinterpret_cast<sockaddr_in*>(found->ai_addr)->sin_addr.s_addr);
    freeaddrinfo(found);
    return address;
  }

  std::unique_ptr<IUdpSocket> OpenUdpSocket() override { return std::make_unique<PosixUdpSocket>(); }

  std::vector<uint32_t> LocalIPv4Addresses() override {
    std::vector<uint32_t> addresses;
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) return addresses;
    for (const ifaddrs* item = list; item != nullptr; item = item->ifa_next) {
      if (item->ifa_addr == nullptr || item->ifa_addr->sa_family != AF_INET) continue;
      addresses.push_back(ntohl(reinterpret_cast<const sockaddr_in*>(item->ifa_addr)->sin_addr.s_addr));
    }
    freeifaddrs(list);
    return addresses;
  }

  uint64_t MonotonicMilliseconds() override {
    timespec ts {};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<uint64_t>(ts.tv_sec) * 1000u + static_cast<uint64_t>(ts.tv_nsec) / 1000000u;
  }
};

}  // namespace

std::unique_ptr<INetwork> CreateNetwork() { return std::make_unique<PosixNetwork>(); }

}  // namespace horalink::platform
