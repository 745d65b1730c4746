// The replaying network's sockets.
#include "support/replay_network.h"

#include <algorithm>

#include "platform/exception.h"

namespace horalink::testing {
namespace {

// Sockets work on the one ReplayNetwork that opened them: sends and receives are logged in its
// public lists and answers come from its fields, so a test sets those first and reads the lists
// afterwards. A request has to be sent before the receive for the origin echo and the sender's
// address to follow it. The only state a socket keeps of its own is whether it has answered.
constexpr size_t kOriginateOffset = 24;
constexpr size_t kTransmitOffset = 40;
constexpr size_t kTimestampSize = 8;

class ReplaySocket final : public platform::IUdpSocket {
 public:
  explicit ReplaySocket(ReplayNetwork& network) : network_(network) {}

  void Bind(const platform::TIpAddress&, uint16_t) override {}
  uint16_t LocalPort() override { return 50000; }
  void SendTo(const platform::TIpAddress& address, uint16_t, const std::string& payload) override {
    network_.SentTo.push_back(address);
    network_.Requests.push_back(payload);
  }

  std::optional<platform::TDatagram> ReceiveFrom(int timeout_ms, size_t max_bytes) override {
    network_.Waits.push_back(timeout_ms);
    // The wait is logged above but not spent: a second receive on the same socket, or an empty
    // Reply, returns nothing at once.
    if (answered_ || network_.Reply.empty()) return std::nullopt;
    answered_ = true;
    std::string reply = network_.Reply.substr(0, max_bytes);
    if (network_.EchoOrigin && !network_.Requests.empty()) {
      const std::string& request = network_.Requests.back();
      // Checked after the cut to max_bytes: a reply cut to 30 bytes has no room for bytes 24 to 31
      // and goes out without the echo.
      if (reply.size() >= kOriginateOffset + kTimestampSize && request.size() >= kTransmitOffset + kTimestampSize) {
        reply.replace(kOriginateOffset, kTimestampSize, request, kTransmitOffset, kTimestampSize);
      }
    }
    network_.Delivered.push_back(reply);
    const platform::TIpAddress from =
        network_.SentTo.empty() ? platform::IPv4Address(platform::kLoopbackAddress) : network_.SentTo.back();
    return platform::TDatagram {from, network_.ReplyPort, reply};
  }

 private:
  ReplayNetwork& network_;
  bool answered_ = false;
};

}  // namespace

std::vector<platform::TIpAddress> ReplayNetwork::Resolve(const std::string& host) {
  // Counted before this lookup is logged, so a first lookup gives 0 and uses Names.
  const size_t earlier = static_cast<size_t>(std::count(Lookups.begin(), Lookups.end(), host));
  Lookups.push_back(host);
  if (ResolveFails) throw EIdSocketError("Host not found: " + host);
  if (const auto literal = platform::ParseAddressLiteral(host)) return {*literal};
  if (earlier > 0) {
    const auto later = NamesAfterFirstLookup.find(host);
    if (later != NamesAfterFirstLookup.end() && !later->second.empty()) return later->second;
  }
  const auto name = Names.find(host);
  if (name == Names.end() || name->second.empty()) return {platform::IPv4Address(platform::kLoopbackAddress)};
  return name->second;
}

std::unique_ptr<platform::IUdpSocket> ReplayNetwork::OpenUdpSocket(platform::TAddressFamily) {
  return std::make_unique<ReplaySocket>(*this);
}

}  // namespace horalink::testing
