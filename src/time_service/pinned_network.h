// The network as one of the service's exchanges sees it: the server's name
// gives the addresses already resolved for the request, so nothing resolves
// it again between the rate limit's check and the send.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/network.h"

namespace horalink::time_service {

class TPinnedNetwork final : public platform::INetwork {
 public:
  TPinnedNetwork(platform::INetwork& network, std::string name, std::vector<platform::TIpAddress> addresses)
      : network_(network), name_(std::move(name)), addresses_(std::move(addresses)) {}

  // The pinned addresses for the name, an address literal as itself; any
  // other name raises EIdSocketError: this exchange looks nothing up.
  std::vector<platform::TIpAddress> Resolve(const std::string& host) override;
  std::unique_ptr<platform::IUdpSocket> OpenUdpSocket(platform::TAddressFamily family) override {
    return network_.OpenUdpSocket(family);
  }
  std::vector<platform::TIpAddress> LocalAddresses() override { return network_.LocalAddresses(); }
  uint64_t MonotonicMilliseconds() override { return network_.MonotonicMilliseconds(); }

 private:
  platform::INetwork& network_;
  std::string name_;
  std::vector<platform::TIpAddress> addresses_;
};

}  // namespace horalink::time_service
