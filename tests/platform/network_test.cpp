// The system's network behind INetwork (natively, and under Wine for
// Winsock): datagrams over IPv4 and IPv6 loopback, names and literals
// resolved, this PC's addresses. Loopback only.
#ifdef _WIN32
#include <winsock2.h>
#include <ws2tcpip.h>
#else
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <optional>
#include <string>
#include <vector>

#include "platform/exception.h"
#include "platform/system_services.h"

namespace horalink::platform {
namespace {

bool IsLoopback(const TIpAddress& address) {
  if (address.Family == TAddressFamily::IPv4) return address.Bytes[0] == 127;
  return address == IPv6Loopback();
}

// Why a datagram socket cannot be bound to ::1 here, asked of the system
// directly rather than of the code under test; empty when it can. A machine
// (or a Wine) without IPv6 loopback is no fault of the code, so the IPv6
// cases are skipped there with this reason.
std::string Ipv6LoopbackUnusable() {
  sockaddr_in6 loopback {};
  loopback.sin6_family = AF_INET6;
  loopback.sin6_addr = in6addr_loopback;
#ifdef _WIN32
  WSADATA data;
  if (WSAStartup(MAKEWORD(2, 2), &data) != 0) return "WSAStartup failed";
  std::string reason;
  const SOCKET probe = socket(AF_INET6, SOCK_DGRAM, IPPROTO_UDP);
  if (probe == INVALID_SOCKET) {
    reason = "socket(AF_INET6) failed with " + std::to_string(WSAGetLastError());
  } else {
    if (bind(probe, reinterpret_cast<const sockaddr*>(&loopback), sizeof loopback) != 0) {
      reason = "bind to [::1] failed with " + std::to_string(WSAGetLastError());
    }
    closesocket(probe);
  }
  WSACleanup();
  return reason;
#else
  const int probe = socket(AF_INET6, SOCK_DGRAM, 0);
  if (probe < 0) return "socket(AF_INET6) failed with errno " + std::to_string(errno);
  std::string reason;
  if (bind(probe, reinterpret_cast<const sockaddr*>(&loopback), sizeof loopback) != 0) {
    reason = "bind to [::1] failed with errno " + std::to_string(errno);
  }
  close(probe);
  return reason;
#endif
}

struct TLoopbackCase {
  const char* Name;
  TAddressFamily Family;
};

class LoopbackExchange : public ::testing::TestWithParam<TLoopbackCase> {};

// A request and its answer between two sockets of one family: each side
// sees the other's address and port as they are, so replying to the sender
// reaches it, and the payload passes unchanged, cut where asked.
TEST_P(LoopbackExchange, RequestAndReplyReachEachOther) {
  const TLoopbackCase& c = GetParam();
  if (c.Family == TAddressFamily::IPv6) {
    const std::string unusable = Ipv6LoopbackUnusable();
    if (!unusable.empty()) GTEST_SKIP() << "IPv6 loopback cannot be used here: " << unusable;
  }
  const TIpAddress loopback = c.Family == TAddressFamily::IPv6 ? IPv6Loopback() : IPv4Address(kLoopbackAddress);
  auto network = CreateNetwork();
  auto server = network->OpenUdpSocket(c.Family);
  server->Bind(loopback, 0);
  const uint16_t server_port = server->LocalPort();
  ASSERT_NE(server_port, 0);

  auto client = network->OpenUdpSocket(c.Family);
  client->Bind(loopback, 0);
  const uint16_t client_port = client->LocalPort();
  client->SendTo(loopback, server_port, std::string("ping\0pong", 9));

  const auto request = server->ReceiveFrom(2000, 100);
  ASSERT_TRUE(request.has_value());
  EXPECT_EQ(request->Payload, std::string("ping\0pong", 9));
  EXPECT_EQ(request->Address, loopback) << FormatAddress(request->Address);
  EXPECT_EQ(request->Port, client_port);

  server->SendTo(request->Address, request->Port, std::string(100, 'x'));
  const auto reply = client->ReceiveFrom(2000, 10);
  ASSERT_TRUE(reply.has_value());
  EXPECT_EQ(reply->Payload, std::string(10, 'x'));
  EXPECT_EQ(reply->Address, loopback) << FormatAddress(reply->Address);
  EXPECT_EQ(reply->Port, server_port);
}

INSTANTIATE_TEST_SUITE_P(Families, LoopbackExchange,
                         ::testing::Values(TLoopbackCase {"IPv4", TAddressFamily::IPv4},
                                           TLoopbackCase {"IPv6", TAddressFamily::IPv6}),
                         [](const auto& test_case) { return std::string(test_case.param.Name); });

// A socket holds one family: an address of the other is refused with the
// system's reason, not quietly sent somewhere.
TEST(Network, SocketRefusesTheOtherFamilysAddress) {
  auto network = CreateNetwork();
  auto ipv4 = network->OpenUdpSocket(TAddressFamily::IPv4);
  try {
    ipv4->SendTo(IPv6Loopback(), 9, "x");
    ADD_FAILURE() << "an IPv4 socket sent to an IPv6 address";
  } catch (const EIdSocketError& e) {
    const std::string message = e.what();
    EXPECT_EQ(message.rfind("Socket error ", 0), 0u) << message;
    EXPECT_NE(message.find(" (sendto): "), std::string::npos) << message;
    EXPECT_GT(message.size(), message.find(" (sendto): ") + 11) << "no system text: " << message;
  }
}

// Literals are themselves, brackets or not, with no look-up (the system's
// resolver takes no brackets).
TEST(Network, LiteralsResolveToThemselves) {
  auto network = CreateNetwork();
  const struct {
    const char* Text;
    TIpAddress Expected;
  } cases[] = {
      {"127.0.0.1", IPv4Address(kLoopbackAddress)},
      {"127.1.2.3", IPv4Address(0x7F010203u)},
      {"::1", IPv6Loopback()},
      {"[::1]", IPv6Loopback()},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(network->Resolve(c.Text), std::vector<TIpAddress> {c.Expected}) << c.Text;
  }
  EXPECT_EQ(FormatIPv4(0x7F010203u), "127.1.2.3");
}

// Every spelling of an IPv4 address the systems' resolvers read (one to four
// parts, each decimal, octal or hexadecimal), and texts that are none. Each
// address is also what this system's own resolver makes of the text: it
// reads a numeric host itself, so nothing goes out.
TEST(Network, NumericIPv4TextsAsTheResolverReadsThem) {
  const struct {
    const char* Text;
    std::optional<uint32_t> Address;
  } cases[] = {
      {"127.0.0.1", 0x7F000001u},
      {"127.1", 0x7F000001u},
      {"127.0.1", 0x7F000001u},
      {"127.65535", 0x7F00FFFFu},
      {"127.16777215", 0x7FFFFFFFu},
      {"2130706433", 0x7F000001u},
      {"0x7f000001", 0x7F000001u},
      {"0X7F000001", 0x7F000001u},
      {"017700000001", 0x7F000001u},
      {"0177.0.0.1", 0x7F000001u},
      {"0x7f.1", 0x7F000001u},
      {"0x7F.0.0.0x1", 0x7F000001u},
      {"0.0.0.0", 0u},
      {"0", 0u},
      {"00", 0u},
      {"0x0", 0u},
      {"4294967295", 0xFFFFFFFFu},
      {"0xffffffff", 0xFFFFFFFFu},
      {"10.0.0.1", 0x0A000001u},
      {"010.0.0.1", 0x08000001u},  // octal, not ten
      {"4294967296", std::nullopt},  // beyond 32 bits
      {"0x100000000", std::nullopt},
      {"256.0.0.1", std::nullopt},
      {"127.16777216", std::nullopt},
      {"127.0.65536", std::nullopt},
      {"1.2.3.256", std::nullopt},
      {"08.0.0.1", std::nullopt},  // 8 is no octal digit
      {"0x", std::nullopt},
      {"0xg", std::nullopt},
      {"1.2.3.4.5", std::nullopt},
      {"1..2", std::nullopt},
      {".1.2.3", std::nullopt},
      {"127.0.0.1.", std::nullopt},
      {"", std::nullopt},
      {"-1", std::nullopt},
      {"+1", std::nullopt},
      {"127.0.0.1 ", std::nullopt},
      {"ntp.example.ru", std::nullopt},
      {"1e3", std::nullopt},
  };
  auto network = CreateNetwork();
  for (const auto& c : cases) {
    EXPECT_EQ(ParseNumericIPv4(c.Text), c.Address) << c.Text;
    if (c.Address) {
      EXPECT_EQ(network->Resolve(c.Text), std::vector<TIpAddress> {IPv4Address(*c.Address)}) << c.Text;
    }
  }
}

// An IPv6 address with its zone (the interface of a link-local address)
// resolves to itself with the zone kept, whichever of the address parser
// and the system's resolver reads it; numeric, so no look-up goes out.
TEST(Network, ZonedIPv6AddressKeepsItsZone) {
  auto network = CreateNetwork();
  TIpAddress expected;
  expected.Family = TAddressFamily::IPv6;
  expected.Bytes[0] = 0xFE;
  expected.Bytes[1] = 0x80;
  expected.Bytes[15] = 1;
  expected.ScopeId = 4;
  EXPECT_EQ(network->Resolve("fe80::1%4"), std::vector<TIpAddress> {expected});
}

// "localhost" goes through the system's resolver (its hosts file, no
// network): loopback addresses only, at least one, none twice.
TEST(Network, LocalhostResolvesToLoopbackWithoutRepeats) {
  auto network = CreateNetwork();
  const std::vector<TIpAddress> found = network->Resolve("localhost");
  ASSERT_FALSE(found.empty());
  for (size_t i = 0; i < found.size(); ++i) {
    EXPECT_TRUE(IsLoopback(found[i])) << FormatAddress(found[i]);
    EXPECT_EQ(std::count(found.begin(), found.end(), found[i]), 1) << FormatAddress(found[i]);
  }
}

// This PC's addresses: 127.0.0.1 among them, none twice, and every one can
// be bound by a socket of its family, which only an address of this machine
// can (and a link-local IPv6 one only with its interface kept as scope).
TEST(Network, OwnAddressesIncludeLoopbackAndCanAllBeBound) {
  auto network = CreateNetwork();
  const std::vector<TIpAddress> own = network->LocalAddresses();
  EXPECT_NE(std::find(own.begin(), own.end(), IPv4Address(kLoopbackAddress)), own.end());
  for (const TIpAddress& address : own) {
    EXPECT_EQ(std::count(own.begin(), own.end(), address), 1) << FormatAddress(address);
    const bool link_local = address.Family == TAddressFamily::IPv6 && address.Bytes[0] == 0xFE &&
                            (address.Bytes[1] & 0xC0) == 0x80;
    if (link_local) {
      EXPECT_NE(address.ScopeId, 0u) << FormatAddress(address);
    }
    auto socket = network->OpenUdpSocket(address.Family);
    EXPECT_NO_THROW(socket->Bind(address, 0)) << FormatAddress(address);
  }
}

}  // namespace
}  // namespace horalink::platform
