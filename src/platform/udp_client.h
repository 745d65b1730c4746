// TIdUDPClient: a UDP client talking to one server (host and port).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/network.h"

namespace horalink::platform {

class TIdUDPClient {
 public:
  explicit TIdUDPClient(INetwork& network);
  virtual ~TIdUDPClient();
  TIdUDPClient(const TIdUDPClient&) = delete;
  TIdUDPClient& operator=(const TIdUDPClient&) = delete;

  std::string Host;         // host name or address literal (IPv4, or IPv6 with or without brackets)
  int Port = 0;             // 1..65535
  int ReceiveTimeout = -1;  // milliseconds
  int BufferSize = 8192;    // largest datagram accepted

  // Resolves Host and sends one datagram to Host:Port, opening the socket
  // on first use. A port outside 1..65535 raises EIdSocketError.
  void Send(const std::string& payload);
  // Does all that Send does before the datagram leaves (the port checked,
  // Host resolved, the socket opened), so that a following Send only sends:
  // a datagram stamped with the time just before it is sent then leaves at
  // once. Send without it does the same itself.
  void PrepareSend();

  // The first datagram from the server's address and port within timeout_ms,
  // at most BufferSize bytes; empty when none came. Datagrams from any other
  // sender are dropped. A timeout of 0 or less returns at once.
  std::string ReceiveString(int timeout_ms);

  // The first datagram from the server's address and port that accept takes,
  // within timeout_ms; empty when none did. Datagrams from any other sender,
  // and those accept refuses, are dropped and the wait goes on until its
  // end, or until max_datagrams from the server's address and port were
  // refused: others' datagrams do not count, so that a flood from elsewhere
  // cannot end the wait before the server's reply, nor hold it past timeout_ms.
  std::string ReceiveAccepted(int timeout_ms, int max_datagrams,
                              const std::function<bool(const std::string&)>& accept);

 protected:
  INetwork& network_;

 private:
  std::unique_ptr<IUdpSocket> socket_;
  TIpAddress peer_address_;
  uint16_t peer_port_ = 0;
  bool prepared_ = false;
};

}  // namespace horalink::platform
