// UDP over Winsock.
#include <winsock2.h>
#include <ws2tcpip.h>
#include <iphlpapi.h>
#include <windows.h>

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

sockaddr_in MakeAddress(uint32_t address, uint16_t port) {
  sockaddr_in sa {};
  sa.sin_family = AF_INET;
  sa.sin_addr.s_addr = htonl(address);
  sa.sin_port = htons(port);
  return sa;
}

class Win32UdpSocket final : public IUdpSocket {
 public:
  Win32UdpSocket() : socket_(socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP)) {
    if (socket_ == INVALID_SOCKET) ThrowSocketError("socket");
    // Without this, an ICMP "port unreachable" from an earlier send makes the
    // next receive fail with WSAECONNRESET instead of simply waiting: a server
    // that is not there must look like one that does not answer.
    BOOL report = FALSE;
    DWORD returned = 0;
    WSAIoctl(socket_, kSioUdpConnReset, &report, sizeof report, nullptr, 0, &returned, nullptr, nullptr);
  }
  ~Win32UdpSocket() override { closesocket(socket_); }

  void Bind(uint32_t address, uint16_t port) override {
    const sockaddr_in sa = MakeAddress(address, port);
    if (bind(socket_, reinterpret_cast<const sockaddr*>(&sa), sizeof sa) != 0) ThrowSocketError("bind");
  }

  uint16_t LocalPort() override {
    sockaddr_in sa {};
    int len = sizeof sa;
    if (getsockname(socket_, reinterpret_cast<sockaddr*>(&sa), &len) != 0) ThrowSocketError("getsockname");
    return ntohs(sa.sin_port);
  }

  void SendTo(uint32_t address, uint16_t port, const std::string& payload) override {
    const sockaddr_in sa = MakeAddress(address, port);
    if (sendto(socket_, payload.data(), static_cast<int>(payload.size()), 0, reinterpret_cast<const sockaddr*>(&sa),
               sizeof sa) == SOCKET_ERROR) {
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
    sockaddr_in from {};
    int len = sizeof from;
    int n = recvfrom(socket_, buffer.data(), static_cast<int>(max_bytes), 0, reinterpret_cast<sockaddr*>(&from), &len);
    if (n == SOCKET_ERROR) {
      // A datagram longer than the buffer arrives cut to the buffer's size.
      if (WSAGetLastError() != WSAEMSGSIZE) ThrowSocketError("recvfrom");
      n = static_cast<int>(max_bytes);
    }
    TDatagram d;
    d.Address = ntohl(from.sin_addr.s_addr);
    d.Port = ntohs(from.sin_port);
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

  uint32_t ResolveIPv4(const std::string& host) override {
    ADDRINFOW hints {};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_DGRAM;
    ADDRINFOW* found = nullptr;
    const int rc = GetAddrInfoW(win32::Utf8ToWide(host).c_str(), nullptr, &hints, &found);
    if (rc != 0 || found == nullptr) {
      throw EIdSocketError("Host not found: " + host + " (" + win32::Win32ErrorText(static_cast<unsigned long>(rc)) + ")");
    }
    const uint32_t address = ntohl(reinterpret_cast<sockaddr_in*>(found->ai_addr)->sin_addr.s_addr);
    FreeAddrInfoW(found);
    return address;
  }

  std::unique_ptr<IUdpSocket> OpenUdpSocket() override { return std::make_unique<Win32UdpSocket>(); }

  std::vector<uint32_t> LocalIPv4Addresses() override {
    std::vector<uint32_t> addresses;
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
        reinterpret_cast<TGetAdaptersAddresses>(GetProcAddress(iphlpapi, "GetAdaptersAddresses"));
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
      rc = get_adapters_addresses(AF_INET, GAA_FLAG_SKIP_ANYCAST | GAA_FLAG_SKIP_MULTICAST | GAA_FLAG_SKIP_DNS_SERVER,
                                nullptr, reinterpret_cast<IP_ADAPTER_ADDRESSES*>(buffer.data()), &size);
    }
    FreeLibrary(iphlpapi);
    if (rc != NO_ERROR) return addresses;
    for (auto* adapter = reinterpret_cast<IP_ADAPTER_ADDRESSES*>(buffer.data()); adapter != nullptr;
         adapter = adapter->Next) {
      for (auto* unicast = adapter->FirstUnicastAddress; unicast != nullptr; unicast = unicast->Next) {
        const sockaddr* address = unicast->Address.lpSockaddr;
        if (address == nullptr || address->sa_family != AF_INET) continue;
        addresses.push_back(ntohl(reinterpret_cast<const sockaddr_in*>(address)->sin_addr.s_addr));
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
