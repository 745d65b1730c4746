// The UDP client's receive: only the server's datagrams, cut to BufferSize.
#include <gtest/gtest.h>

#include <chrono>
#include <deque>
#include <optional>
#include <string>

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

// A network on a virtual time line whose socket hands out queued
// datagrams, then (when Flood is set) a stranger's without end; each read
// takes a millisecond, and a wait with nothing to read lasts its timeout.
class QueueNetwork final : public INetwork {
 public:
  std::deque<TDatagram> Queue;
  bool Flood = false;
  uint64_t Now = 0;
  int Reads = 0;

  std::vector<TIpAddress> Resolve(const std::string& host) override { return {*ParseAddressLiteral(host)}; }
  std::unique_ptr<IUdpSocket> OpenUdpSocket(TAddressFamily) override { return std::make_unique<Socket>(*this); }
  std::vector<TIpAddress> LocalAddresses() override { return {}; }
  uint64_t MonotonicMilliseconds() override { return Now; }

 private:
  class Socket final : public IUdpSocket {
   public:
    explicit Socket(QueueNetwork& network) : network_(network) {}
    void Bind(const TIpAddress&, uint16_t) override {}
    uint16_t LocalPort() override { return 50000; }
    void SendTo(const TIpAddress&, uint16_t, const std::string&) override {}
    std::optional<TDatagram> ReceiveFrom(int timeout_ms, size_t) override {
      ++network_.Reads;
      if (network_.Queue.empty() && !network_.Flood) {
        network_.Now += static_cast<uint64_t>(timeout_ms);
        return std::nullopt;
      }
      ++network_.Now;
      if (network_.Queue.empty()) return TDatagram {IPv4Address(0x0A000009), 123, "flood"};
      TDatagram datagram = network_.Queue.front();
      network_.Queue.pop_front();
      return datagram;
    }

   private:
    QueueNetwork& network_;
  };
};

// The cap on datagrams a wait refuses counts the server's own only: a
// stranger's flood neither uses it up before the server's reply nor holds
// the wait past its deadline; the server's own refused ones still end it.
TEST(UdpClientCap, OnlyTheServersDatagramsCountTowardsTheCap) {
  const TIpAddress server = IPv4Address(0x0A000001);
  const TIpAddress stranger = IPv4Address(0x0A000002);
  const auto accept_good = [](const std::string& payload) { return payload == "good"; };
  const auto connect = [](QueueNetwork& network) {
    auto client = std::make_unique<TIdUDPClient>(network);
    client->Host = "10.0.0.1";
    client->Port = 123;
    client->Send("ping");
    return client;
  };
  {
    SCOPED_TRACE("a hundred strangers' datagrams, then the server's reply");
    QueueNetwork network;
    for (int i = 0; i < 100; ++i) network.Queue.push_back({stranger, 123, "forged"});
    network.Queue.push_back({server, 124, "from another port"});
    network.Queue.push_back({server, 123, "good"});
    EXPECT_EQ(connect(network)->ReceiveAccepted(1000, 8, accept_good), "good");
  }
  {
    SCOPED_TRACE("the server's own refused datagrams end the wait at the cap");
    QueueNetwork network;
    for (int i = 0; i < 10; ++i) network.Queue.push_back({server, 123, "bad"});
    network.Queue.push_back({server, 123, "good"});
    EXPECT_EQ(connect(network)->ReceiveAccepted(1000, 8, accept_good), "");
    EXPECT_EQ(network.Reads, 8);
  }
  {
    SCOPED_TRACE("an endless flood from a stranger ends with the deadline");
    QueueNetwork network;
    network.Flood = true;
    auto client = connect(network);
    EXPECT_EQ(client->ReceiveAccepted(500, 8, accept_good), "");
    EXPECT_EQ(network.Now, 501u);  // the reads until the deadline, and one at it
    EXPECT_EQ(network.Reads, 501);
  }
}

}  // namespace
}  // namespace horalink::platform
