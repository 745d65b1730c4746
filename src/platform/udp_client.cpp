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
  peer_address_ = network_.ResolveIPv4(Host);
  peer_port_ = static_cast<uint16_t>(Port);
  if (!socket_) socket_ = network_.OpenUdpSocket();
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

std::string FormatIPv4(uint32_t a) {
  return std::to_string(a >> 24) + "." + std::to_string((a >> 16) & 0xFF) + "." +
         std::to_string((a >> 8) & 0xFF) + "." + std::to_string(a & 0xFF);
}

}  // namespace horalink::platform
