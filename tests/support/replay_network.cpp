// The replaying network's sockets.
#include "support/replay_network.h"

#include <algorithm>
#include <cstdio>

#include "platform/exception.h"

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
  void SendTo(uint32_t address, uint16_t, const std::string& payload) override {
    network_.SentTo.push_back(address);
    network_.Requests.push_back(payload);
  }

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
    const uint32_t from = network_.SentTo.empty() ? platform::kLoopbackAddress : network_.SentTo.back();
    return platform::TDatagram {from, network_.ReplyPort, reply};
  }

 private:
  ReplayNetwork& network_;
  bool answered_ = false;
};

}  // namespace

uint32_t ReplayNetwork::ResolveIPv4(const std::string& host) {
  Lookups.push_back(host);
  if (ResolveFails) throw EIdSocketError("Host not found: " + host);
  unsigned parts[4];
  char end = 0;
  if (std::sscanf(host.c_str(), "%3u.%3u.%3u.%3u%c", &parts[0], &parts[1], &parts[2], &parts[3], &end) == 4 &&
      parts[0] < 256 && parts[1] < 256 && parts[2] < 256 && parts[3] < 256) {
    return parts[0] << 24 | parts[1] << 16 | parts[2] << 8 | parts[3];
  }
  const auto name = Names.find(host);
  if (name == Names.end() || name->second.empty()) return platform::kLoopbackAddress;
  const size_t earlier = static_cast<size_t>(std::count(Lookups.begin(), Lookups.end() - 1, host));
  return name->second[std::min(earlier, name->second.size() - 1)];
}

std::unique_ptr<platform::IUdpSocket> ReplayNetwork::OpenUdpSocket() { return std::make_unique<ReplaySocket>(*this); }

}  // namespace horalink::testing
