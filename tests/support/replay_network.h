// A network without sockets: the one server answers every request with fixed bytes, and nothing waits.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/network.h"

namespace horalink::testing {

// An address literal resolves to itself, a name listed in Names to its
// addresses, any other name to 127.0.0.1; each socket gets at most one
// reply, from the address it sent to.
class ReplayNetwork final : public platform::INetwork {
 public:
  std::string Reply;         // the reply's bytes; empty: the server stays silent
  bool EchoOrigin = false;   // put the request's Transmit words into the reply's Originate words
  uint16_t ReplyPort = 123;  // the port the reply comes from

  // The addresses a name resolves to; from its second lookup on, those in
  // NamesAfterFirstLookup when it is listed there (a name whose addresses
  // change in between).
  std::map<std::string, std::vector<platform::TIpAddress>> Names;
  std::map<std::string, std::vector<platform::TIpAddress>> NamesAfterFirstLookup;
  bool ResolveFails = false;  // every lookup raises EIdSocketError
  std::vector<platform::TIpAddress> OwnAddresses = {platform::IPv4Address(platform::kLoopbackAddress)};

  std::vector<std::string> Lookups;              // the hosts resolved, in order
  std::vector<platform::TIpAddress> SentTo;      // the address of each payload sent
  std::vector<std::string> Requests;   // payloads sent, in order
  std::vector<std::string> Delivered;  // replies handed to the client, echo included
  std::vector<int> Waits;              // the wait asked of each receive, milliseconds

  std::vector<platform::TIpAddress> Resolve(const std::string& host) override;
  std::unique_ptr<platform::IUdpSocket> OpenUdpSocket(platform::TAddressFamily family) override;
  uint64_t MonotonicMilliseconds() override { return 0; }
  std::vector<platform::TIpAddress> LocalAddresses() override { return OwnAddresses; }
};

}  // namespace horalink::testing
