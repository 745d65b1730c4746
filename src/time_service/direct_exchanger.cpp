// The service's synchronisation: a direct clock setter with the machine's limits and the service's caps.
#include "time_service/direct_exchanger.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "sync/direct_clock_setter.h"
#include "sync/sample_plan.h"
#include "sync/time_service_protocol.h"

namespace horalink::time_service {
namespace {

// The network as the setter sees it: a name gives no more addresses than
// the service tries, so that a request's time has a bound its caller knows.
class TCappedNetwork final : public platform::INetwork {
 public:
  explicit TCappedNetwork(platform::INetwork& network) : network_(network) {}

  std::vector<platform::TIpAddress> Resolve(const std::string& host) override {
    std::vector<platform::TIpAddress> addresses = network_.Resolve(host);
    if (addresses.size() > static_cast<size_t>(sync::kServiceMaxAddresses)) {
      addresses.resize(sync::kServiceMaxAddresses);
    }
    return addresses;
  }
  std::unique_ptr<platform::IUdpSocket> OpenUdpSocket(platform::TAddressFamily family) override {
    return network_.OpenUdpSocket(family);
  }
  std::vector<platform::TIpAddress> LocalAddresses() override { return network_.LocalAddresses(); }
  uint64_t MonotonicMilliseconds() override { return network_.MonotonicMilliseconds(); }

 private:
  platform::INetwork& network_;
};

}  // namespace

int ServiceReplyWaitMs(int asked_ms) {
  if (asked_ms <= 0) return sync::kDefaultExchangeWaitMs;
  return std::min(asked_ms, sync::kServiceMaxReplyWaitMs);
}

sync::TSyncResult TDirectExchanger::Exchange(const sync::TServerJob& job, const TExchangeLimits& limits) {
  TCappedNetwork network(network_);
  sync::TDirectClockSetter setter(network, clock_, privilege_, pause_ms_,
                                  {limits.AllowLocalServers, limits.MaxCorrectionSeconds});
  sync::TServerJob capped = job;
  capped.TimeoutMs = ServiceReplyWaitMs(job.TimeoutMs);
  capped.MaxSamples = std::clamp(job.MaxSamples, 1, sync::kMaxSamples);
  capped.SetClock = true;
  return setter.SetFromServer(capped);
}

}  // namespace horalink::time_service
