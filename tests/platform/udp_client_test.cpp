// The UDP client's receive: only the server's datagrams, cut to BufferSize.
#include <gtest/gtest.h>

#include <chrono>

#include "platform/exception.h"
#include "platform/system_services.h"
#include "platform/udp_client.h"

namespace horalink::platform {
namespace {

class UdpClientTest : public ::testing::Test {
 protected:
  std::unique_ptr<INetwork> network_ = CreateNetwork();
  std::unique_ptr<IUdpSocket> server_ = network_->OpenUdpSocket(TAddressFamily::IPv4);
  std::unique_ptr<IUdpSocket> stranger_ = network_->OpenUdpSocket(TAddressFamily::IPv4);
  TIdUDPClient client_ {*network_};

  void SetUp() override {
    server_->Bind(IPv4Address(kLoopbackAddress), 0);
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

TEST_F(UdpClientTest, ServerThatIsNotThereLooksSilent) {
  // Nobody listens on the port of a socket that was bound and closed again.
  uint16_t closed_port;
  {
    auto probe = network_->OpenUdpSocket(TAddressFamily::IPv4);
    probe->Bind(IPv4Address(kLoopbackAddress), 0);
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
