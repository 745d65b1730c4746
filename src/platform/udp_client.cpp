// UDP client over the platform's sockets.
#include "platform/udp_client.h"

#include "platform/exception.h"

namespace horalink::platform {

TIdUDPClient::TIdUDPClient(INetwork& network) : network_(network) {}

TIdUDPClient::~TIdUDPClient() = default;

void TIdUDPClient::Send(const std::string& payload) {
  if (Port < 1 || Port > 65535) {
    throw EIdSocketError("Invalid port " + std::to_string(Port) + ": a UDP port is 1 to 65535");
  }
  // The first address the name resolves to; a caller that wants every
  // address in turn resolves the name itself and sets Host to each literal.
  const TIpAddress address = network_.Resolve(Host).front();
  if (!socket_ || address.Family != peer_address_.Family) socket_ = network_.OpenUdpSocket(address.Family);
  peer_address_ = address;
  peer_port_ = static_cast<uint16_t>(Port);
  socket_->SendTo(peer_address_, peer_port_, payload);
}

std::string TIdUDPClient::ReceiveString(int timeout_ms) {
  if (!socket_) return {};
  const size_t max_bytes = BufferSize > 0 ? static_cast<size_t>(BufferSize) : 0;
  const uint64_t deadline = network_.MonotonicMilliseconds() + (timeout_ms > 0 ? timeout_ms : 0);
  for (;;) {
    const uint64_t now = network_.MonotonicMilliseconds();
    const int left = now < deadline ? static_cast<int>(deadline - now) : 0;
    auto datagram = socket_->ReceiveFrom(left, max_bytes);
    if (!datagram) return {};
    if (datagram->Address == peer_address_ && datagram->Port == peer_port_) {
      return std::move(datagram->Payload);
    }
    if (left == 0) return {};
  }
}

}  // namespace horalink::platform
