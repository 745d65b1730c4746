// The replaying network's sockets.
#include "support/replay_network.h"

namespace horalink::testing {
namespace {

constexpr size_t kOriginateOffset = 24;
constexpr size_t kTransmitOffset = 40;
constexpr size_t kTimestampSize = 8;

class ReplaySocket final : public platform::IUdpSocket {
 public:
  explicit ReplaySocket(ReplayNetwork& network) : network_(network) {}

  void Bind(uint32_t, uint16_t) override {}
  uint16_t LocalPort() override { return 50000; }
  void SendTo(uint32_t, uint16_t, const std::string& payload) override { network_.Requests.push_back(payload); }

  std::optional<platform::TDatagram> ReceiveFrom(int timeout_ms, size_t max_bytes) override {
    network_.Waits.push_back(timeout_ms);
    if (answered_ || network_.Reply.empty()) return std::nullopt;
    answered_ = true;
    std::string reply = network_.Reply.substr(0, max_bytes);
    if (network_.EchoOrigin && !network_.Requests.empty()) {
      const std::string& request = network_.Requests.back();
      if (reply.size() >= kOriginateOffset + kTimestampSize && request.size() >= kTransmitOffset + kTimestampSize) {
        reply.replace(kOriginateOffset, kTimestampSize, request, kTransmitOffset, kTimestampSize);
      }
    }
    network_.Delivered.push_back(reply);
    return platform::TDatagram {platform::kLoopbackAddress, network_.ReplyPort, reply};
  }

 private:
  ReplayNetwork& network_;
  bool answered_ = false;
};

}  // namespace

uint32_t ReplayNetwork::ResolveIPv4(const std::string&) { return platform::kLoopbackAddress; }

std::unique_ptr<platform::IUdpSocket> ReplayNetwork::OpenUdpSocket() { return std::make_unique<ReplaySocket>(*this); }

}  // namespace horalink::testing
