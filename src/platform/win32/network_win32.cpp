// UDP over Winsock, IPv4 and IPv6: name resolution, datagram sockets, this PC's addresses.
#include <winsock2.h>
#include <ws2tcpip.h>
#include <iphlpapi.h>
#include <windows.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/exception.h"
#include "platform/system_services.h"
#include "platform/win32/text_win32.h"

namespace horalink::platform {
namespace {

// From the Windows SDK's mstcpip.h; mingw-w64 does not define it.
constexpr DWORD kSioUdpConnReset = _WSAIOW(IOC_VENDOR, 12);

[[noreturn]] void ThrowSocketError(const char* operation) {
  const int code = WSAGetLastError();
  throw EIdSocketError(std::string("Socket error ") + std::to_string(code) + " (" + operation +
                       "): " + win32::Win32ErrorText(static_cast<unsigned long>(code)));
}

int SystemFamily(TAddressFamily family) { return family == TAddressFamily::IPv6 ? AF_INET6 : AF_INET; }

// A socket address of the system's kind, and how many of its bytes count.
struct TSocketAddress {
  sockaddr_storage Storage {};
  int Length = 0;

  const sockaddr* Get() const { return reinterpret_cast<const sockaddr*>(&Storage); }
};

TSocketAddress ToSocketAddress(const TIpAddress& address, uint16_t port) {
  TSocketAddress result;
  if (address.Family == TAddressFamily::IPv6) {
    auto* sa = reinterpret_cast<sockaddr_in6*>(&result.Storage);
    sa->sin6_family = AF_INET6;
    sa->sin6_port = htons(port);
    std::memcpy(&sa->sin6_addr, address.Bytes.data(), 16);
    sa->sin6_scope_id = address.ScopeId;
    result.Length = sizeof(sockaddr_in6);
  } else {
    auto* sa = reinterpret_cast<sockaddr_in*>(&result.Storage);
    sa->sin_family = AF_INET;
    sa->sin_port = htons(port);
    std::memcpy(&sa->sin_addr, address.Bytes.data(), 4);
    result.Length = sizeof(sockaddr_in);
  }
  return result;
}

// The address and host-order port of a socket address; nothing for a family
// other than IPv4 and IPv6.
std::optional<std::pair<TIpAddress, uint16_t>> FromSocketAddress(const sockaddr* sa) {
  if (sa == nullptr) return std::nullopt;
  TIpAddress address;
  if (sa->sa_family == AF_INET) {
    const auto* in = reinterpret_cast<const sockaddr_in*>(sa);
    address.Family = TAddressFamily::IPv4;
    std::memcpy(address.Bytes.data(), &in->sin_addr, 4);
    return std::make_pair(address, ntohs(in->sin_port));
  }
  if (sa->sa_family == AF_INET6) {
    const auto* in6 = reinterpret_cast<const sockaddr_in6*>(sa);
    address.Family = TAddressFamily::IPv6;
    std::memcpy(address.Bytes.data(), &in6->sin6_addr, 16);
    address.ScopeId = in6->sin6_scope_id;
    return std::make_pair(address, ntohs(in6->sin6_port));
  }
  return std::nullopt;
}

void AppendOnce(std::vector<TIpAddress>& addresses, const TIpAddress& address) {
  if (std::find(addresses.begin(), addresses.end(), address) == addresses.end()) addresses.push_back(address);
}

class Win32UdpSocket final : public IUdpSocket {
 public:
  explicit Win32UdpSocket(TAddressFamily family)
      : socket_(socket(SystemFamily(family), SOCK_DGRAM, IPPROTO_UDP)) {
    if (socket_ == INVALID_SOCKET) ThrowSocketError("socket");
    if (family == TAddressFamily::IPv6) {
      // One family per socket: no IPv4 through mapped addresses. Windows
      // has this by default; said here so it never depends on that.
      DWORD only = 1;
      setsockopt(socket_, IPPROTO_IPV6, IPV6_V6ONLY, reinterpret_cast<const char*>(&only), sizeof only);
    }
    // Without this, an ICMP "port unreachable" from an earlier send makes the
    // next receive fail with WSAECONNRESET instead of simply waiting: a server
    // that is not there must look like one that does not answer.
    BOOL report = FALSE;
    DWORD returned = 0;
    WSAIoctl(socket_, kSioUdpConnReset, &report, sizeof report, nullptr, 0, &returned, nullptr, nullptr);
  }
  ~Win32UdpSocket() override { closesocket(socket_); }

  void Bind(const TIpAddress& address, uint16_t port) override {
    const TSocketAddress sa = ToSocketAddress(address, port);
    if (bind(socket_, sa.Get(), sa.Length) != 0) ThrowSocketError("bind");
  }

  uint16_t LocalPort() override {
    sockaddr_storage sa {};
    int len = sizeof sa;
    if (getsockname(socket_, reinterpret_cast<sockaddr*>(&sa), &len) != 0) ThrowSocketError("getsockname");
    const auto local = FromSocketAddress(reinterpret_cast<const sockaddr*>(&sa));
    return local ? local->second : 0;
  }

  void SendTo(const TIpAddress& address, uint16_t port, const std::string& payload) override {
    const TSocketAddress sa = ToSocketAddress(address, port);
    if (sendto(socket_, payload.data(), static_cast<int>(payload.size()), 0, sa.Get(), sa.Length) == SOCKET_ERROR) {
      ThrowSocketError("sendto");
    }
  }

  std::optional<TDatagram> ReceiveFrom(int timeout_ms, size_t max_bytes) override {
    fd_set readable;
    FD_ZERO(&readable);
    FD_SET(socket_, &readable);
    const int wait = timeout_ms > 0 ? timeout_ms : 0;
    timeval tv {wait / 1000, (wait % 1000) * 1000};
    const int ready = select(0, &readable, nullptr, nullptr, &tv);
    if (ready == SOCKET_ERROR) ThrowSocketError("select");
    if (ready == 0) return std::nullopt;

    std::vector<char> buffer(max_bytes + 1);
    sockaddr_storage from {};
    int len = sizeof from;
    int n = recvfrom(socket_, buffer.data(), static_cast<int>(max_bytes), 0, reinterpret_cast<sockaddr*>(&from), &len);
    if (n == SOCKET_ERROR) {
      // A datagram longer than the buffer arrives cut to the buffer's size.
      if (WSAGetLastError() != WSAEMSGSIZE) ThrowSocketError("recvfrom");
      n = static_cast<int>(max_bytes);
    }
    TDatagram d;
    if (const auto sender = FromSocketAddress(reinterpret_cast<const sockaddr*>(&from))) {
      d.Address = sender->first;
      d.Port = sender->second;
    }
    d.Payload.assign(buffer.data(), static_cast<size_t>(n));
    return d;
  }

 private:
  SOCKET socket_;
};

class Win32Network final : public INetwork {
 public:
  Win32Network() {
    WSADATA data;
    started_ = WSAStartup(MAKEWORD(2, 2), &data) == 0;
  }
  ~Win32Network() override {
    if (started_) WSACleanup();
  }

  std::vector<TIpAddress> Resolve(const std::string& host) override {
    if (const auto literal = ParseAddressLiteral(host)) return {*literal};
    ADDRINFOW hints {};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_DGRAM;
    hints.ai_protocol = IPPROTO_UDP;
    ADDRINFOW* found = nullptr;
    const int rc = GetAddrInfoW(win32::Utf8ToWide(host).c_str(), nullptr, &hints, &found);
    if (rc != 0 || found == nullptr) {
      throw EIdSocketError("Host not found: " + host + " (" + win32::Win32ErrorText(static_cast<unsigned long>(rc)) + ")");
    }
    // The system's order is its preference (RFC 6724 on Windows); a name may
    // come back once per socket type or protocol, so repeats are dropped.
    std::vector<TIpAddress> addresses;
    for (const ADDRINFOW* entry = found; entry != nullptr; entry = entry->ai_next) {
      if (const auto address = FromSocketAddress(entry->ai_addr)) AppendOnce(addresses, address->first);
    }
    FreeAddrInfoW(found);
    if (addresses.empty()) throw EIdSocketError("Host not found: " + host + " (no IPv4 or IPv6 address)");
    return addresses;
  }

  std::unique_ptr<IUdpSocket> OpenUdpSocket(TAddressFamily family) override {
    return std::make_unique<Win32UdpSocket>(family);
  }

  std::vector<TIpAddress> LocalAddresses() override {
    std::vector<TIpAddress> addresses;
    // iphlpapi.dll is no KnownDLL: a static import would be looked for
    // beside the program first, so it is loaded by its full path in the
    // system folder here.
    wchar_t system[MAX_PATH];
    const UINT length = GetSystemDirectoryW(system, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) return addresses;
    const HMODULE iphlpapi = LoadLibraryW((std::wstring(system, length) + L"\\iphlpapi.dll").c_str());
    if (iphlpapi == nullptr) return addresses;
    using TGetAdaptersAddresses = ULONG(WINAPI*)(ULONG, ULONG, PVOID, PIP_ADAPTER_ADDRESSES, PULONG);
    const auto get_adapters_addresses =
        reinterpret_cast<TGetAdaptersAddresses>(reinterpret_cast<void*>(GetProcAddress(iphlpapi, "GetAdaptersAddresses")));
    if (get_adapters_addresses == nullptr) {
      FreeLibrary(iphlpapi);
      return addresses;
    }
    ULONG size = 16 * 1024;
    std::vector<unsigned char> buffer;
    ULONG rc = ERROR_BUFFER_OVERFLOW;
    // The list may grow between the size asked and the call; a few tries.
    for (int attempt = 0; attempt < 3 && rc == ERROR_BUFFER_OVERFLOW; ++attempt) {
      buffer.resize(size);
      rc = get_adapters_addresses(AF_UNSPEC, GAA_FLAG_SKIP_ANYCAST | GAA_FLAG_SKIP_MULTICAST | GAA_FLAG_SKIP_DNS_SERVER,
                                  nullptr, reinterpret_cast<IP_ADAPTER_ADDRESSES*>(buffer.data()), &size);
    }
    FreeLibrary(iphlpapi);
    if (rc != NO_ERROR) return addresses;
    for (auto* adapter = reinterpret_cast<IP_ADAPTER_ADDRESSES*>(buffer.data()); adapter != nullptr;
         adapter = adapter->Next) {
      for (auto* unicast = adapter->FirstUnicastAddress; unicast != nullptr; unicast = unicast->Next) {
        if (const auto address = FromSocketAddress(unicast->Address.lpSockaddr)) AppendOnce(addresses, address->first);
      }
    }
    return addresses;
  }

  uint64_t MonotonicMilliseconds() override { return GetTickCount64(); }

 private:
  bool started_ = false;
};

}  // namespace

std::unique_ptr<INetwork> CreateNetwork() { return std::make_unique<Win32Network>(); }

}  // namespace horalink::platform
