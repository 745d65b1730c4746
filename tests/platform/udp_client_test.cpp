// The UDP client's receive: only the server's datagrams, cut to BufferSize.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "platform/exception.h"
#include "platform/system_services.h"
#include "platform/udp_client.h"

namespace horalink::platform {
namespace {

class UdpClientTest : public ::testing::Test {
 protected:
  std::unique_ptr<INetwork> network_ = CreateNetwork();
  std::unique_ptr<IUdpSocket> server_ = network_->OpenUdpSocket();
  std::unique_ptr<IUdpSocket> stranger_ = network_->OpenUdpSocket();
  TIdUDPClient client_ {*network_};

  void SetUp() override {
    server_->Bind(kLoopbackAddress, 0);
    client_.Host = "127.0.0.1";
    client_.Port = server_->LocalPort();
  }

  // The client's address as the server sees it, from one request.
  TDatagram Request() {
    client_.Send("ping");
    auto request = server_->ReceiveFrom(2000, 100);
    EXPECT_TRUE(request.has_value());
    EXPECT_EQ(request->Payload, "ping");
    return *request;
  }
};

TEST_F(UdpClientTest, TakesTheServersReplyAndDropsOthers) {
  const TDatagram request = Request();
  stranger_->SendTo(request.Address, request.Port, "from a stranger");
  server_->SendTo(request.Address, request.Port, "from the server");
  EXPECT_EQ(client_.ReceiveString(2000), "from the server");
}

TEST_F(UdpClientTest, OnlyAStrangerMeansNothingWithinTheWait) {
  const TDatagram request = Request();
  stranger_->SendTo(request.Address, request.Port, "from a stranger");
  EXPECT_EQ(client_.ReceiveString(200), "");
}

TEST_F(UdpClientTest, ReplyIsCutToTheBufferSize) {
  const TDatagram request = Request();
  client_.BufferSize = 10;
  server_->SendTo(request.Address, request.Port, std::string(100, 'x'));
  EXPECT_EQ(client_.ReceiveString(2000), std::string(10, 'x'));
}

TEST_F(UdpClientTest, DottedAddressesResolveWithoutALookUp) {
  EXPECT_EQ(network_->ResolveIPv4("127.0.0.1"), kLoopbackAddress);
  EXPECT_EQ(network_->ResolveIPv4("127.1.2.3"), 0x7F010203u);
  EXPECT_EQ(FormatIPv4(0x7F010203u), "127.1.2.3");
}

// The machine's own addresses: loopback is one of them, and every one can
// be bound to, which only an address of this machine can.
TEST_F(UdpClientTest, TheOwnAddressesIncludeLoopbackAndCanAllBeBound) {
  const std::vector<uint32_t> own = network_->LocalIPv4Addresses();
  EXPECT_NE(std::find(own.begin(), own.end(), kLoopbackAddress), own.end());
  for (const uint32_t address : own) {
    auto socket = network_->OpenUdpSocket();
    EXPECT_NO_THROW(socket->Bind(address, 0)) << FormatIPv4(address);
  }
}

TEST_F(UdpClientTest, ServerThatIsNotThereLooksSilent) {
  // Nobody listens on the port of a socket that was bound and closed again.
  uint16_t closed_port;
  {
    auto probe = network_->OpenUdpSocket();
    probe->Bind(kLoopbackAddress, 0);
    closed_port = probe->LocalPort();
  }
  client_.Port = closed_port;
  client_.Send("ping");
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(client_.ReceiveString(200), "");
  // The wait lasts its timeout, and no longer than a generous margin.
  const auto waited = std::chrono::steady_clock::now() - start;
  EXPECT_GE(waited, std::chrono::milliseconds(190));
  EXPECT_LT(waited, std::chrono::milliseconds(2000));
}

}  // namespace
}  // namespace horalink::platform
