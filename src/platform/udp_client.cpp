// UDP client over the platform's sockets.
#include "platform/udp_client.h"

#include "platform/exception.h"

namespace horalink::platform {
namespace {

// The most datagrams from the server one wait refuses before it gives up.
constexpr int kMaxDatagramsPerWait = 64;

}  // namespace

TIdUDPClient::TIdUDPClient(INetwork& network) : network_(network) {}

TIdUDPClient::~TIdUDPClient() = default;

void TIdUDPClient::Send(const std::string& payload) {
  if (!prepared_) PrepareSend();
  prepared_ = false;
  socket_->SendTo(peer_address_, peer_port_, payload);
}

void TIdUDPClient::PrepareSend() {
  if (Port < 1 || Port > 65535) {
    throw EIdSocketError("Invalid port " + std::to_string(Port) + ": a UDP port is 1 to 65535");
  }
  // A literal is its own address; a name gives the first address it
  // resolves to (a caller that wants every address in turn resolves the
  // name itself and sets Host to each literal).
  const std::optional<TIpAddress> literal = ParseAddressLiteral(Host);
  const TIpAddress address = literal ? *literal : network_.Resolve(Host).front();
  if (!socket_ || address.Family != peer_address_.Family) socket_ = network_.OpenUdpSocket(address.Family);
  peer_address_ = address;
  peer_port_ = static_cast<uint16_t>(Port);
  prepared_ = true;
}

std::string TIdUDPClient::ReceiveString(int timeout_ms) {
  return ReceiveAccepted(timeout_ms, kMaxDatagramsPerWait, [](const std::string&) { return true; });
}

std::string TIdUDPClient::ReceiveAccepted(int timeout_ms, int max_datagrams,
                                          const std::function<bool(const std::string&)>& accept) {
  if (!socket_) return {};
  const size_t max_bytes = BufferSize > 0 ? static_cast<size_t>(BufferSize) : 0;
  const uint64_t deadline = network_.MonotonicMilliseconds() + (timeout_ms > 0 ? timeout_ms : 0);
  // Only the server's own datagrams count towards max_datagrams: anyone
  // else's cannot use up its reply's place. Those end with the deadline,
  // which a datagram read when no time is left ends too.
  int from_server = 0;
  while (from_server < max_datagrams) {
    const uint64_t now = network_.MonotonicMilliseconds();
    const int left = now < deadline ? static_cast<int>(deadline - now) : 0;
    auto datagram = socket_->ReceiveFrom(left, max_bytes);
    if (!datagram) return {};
    if (datagram->Address == peer_address_ && datagram->Port == peer_port_) {
      if (accept(datagram->Payload)) return std::move(datagram->Payload);
      ++from_server;
    }
    if (left == 0) return {};
  }
  return {};
}

}  // namespace horalink::platform
