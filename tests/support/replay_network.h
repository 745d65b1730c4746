// A network without sockets: the one server answers every request with fixed bytes, and nothing waits.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/network.h"

namespace horalink::testing {

// Every host resolves to 127.0.0.1; each socket gets at most one reply.
class ReplayNetwork final : public platform::INetwork {
 public:
  std::string Reply;         // the reply's bytes; empty: the server stays silent
  bool EchoOrigin = false;   // put the request's Transmit words into the reply's Originate words
  uint16_t ReplyPort = 123;  // the port the reply comes from

  std::vector<std::string> Requests;   // payloads sent, in order
  std::vector<std::string> Delivered;  // replies handed to the client, echo included
  std::vector<int> Waits;              // the wait asked of each receive, milliseconds

  uint32_t ResolveIPv4(const std::string& host) override;
  std::unique_ptr<platform::IUdpSocket> OpenUdpSocket() override;
  uint64_t MonotonicMilliseconds() override { return 0; }
  std::vector<uint32_t> LocalIPv4Addresses() override { return {platform::kLoopbackAddress}; }
};

}  // namespace horalink::testing
