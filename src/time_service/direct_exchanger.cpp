// The service's synchronisation: the direct server sync with the machine's limits and the service's caps.
#include "time_service/direct_exchanger.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "sync/direct_server_sync.h"
#include "sync/sample_plan.h"
#include "sync/step_agreement.h"
#include "time_service_link/time_service_deadline.h"
#include "time_service_link/time_service_policy.h"
#include "time_service_link/time_service_protocol.h"
#include "time_service/pinned_network.h"

namespace horalink::time_service {

TLookup TDirectExchanger::Resolve(const std::string& server, const std::string& caller) {
  TLookup lookup = lookup_.ResolveFor(caller, server);
  if (lookup.Addresses.size() > static_cast<size_t>(time_service_link::kServiceMaxAddresses)) {
    lookup.Addresses.resize(time_service_link::kServiceMaxAddresses);
  }
  return lookup;
}

sync::TSyncResult TDirectExchanger::Exchange(const sync::TServerJob& job,
                                             const std::vector<platform::TIpAddress>& addresses,
                                             const TExchangeLimits& limits) {
  // Everything this request does, confirmations included, ends within the
  // time the callers allow for the exchange (time_service_deadline.h).
  const uint64_t deadline =
      network_.MonotonicMilliseconds() + static_cast<uint64_t>(time_service_link::TimeServiceExchangeMs(job.TimeoutMs, job.MaxSamples));
  sync::TDirectLimits direct_limits;
  if (!limits.AllowLocalServers) {
    // Any user of this PC can answer on a local address and port, so a
    // time from there is nobody's to trust unless an administrator said so.
    // The PC's own addresses are read once per request; when they cannot be
    // read, any address might be one of them, and none is used.
    std::vector<platform::TIpAddress> own = network_.LocalAddresses();
    if (own.empty()) {
      sync::TSyncResult refused;
      refused.Server = job.Server;
      refused.Port = job.Port;
      refused.Outcome = sync::TSyncOutcome::AddressRefused;
      refused.ErrorText = time_service_link::kOwnAddressesUnreadableDetail;
      return refused;
    }
    direct_limits.RefuseAddress = [own = std::move(own)](const platform::TIpAddress& address) {
      return time_service_link::IsRefusedServerAddress(address, own);
    };
  }
  direct_limits.MaxCorrectionSeconds = limits.MaxCorrectionSeconds;
  direct_limits.Steps.MaxUnconfirmedSeconds = limits.MaxUnconfirmedCorrectionSeconds;
  direct_limits.Steps.ClockFloor = clock_floor_;
  direct_limits.SetLock = &set_mutex_;
  TStepBudgetUnderBound budget(budget_, limits.MaxCorrectionSeconds);
  direct_limits.StepBudget = &budget;
  // The server sync resolves the job's name once: it gets the addresses the
  // request was checked and rate-limited by, and nothing is looked up again.
  TPinnedNetwork pinned(network_, job.Server, addresses);
  sync::TDirectServerSync server_sync(pinned, clock_, privilege_, pause_ms_, direct_limits);
  sync::TStepAgreement agreement;
  sync::TServerJob capped = job;
  capped.TimeoutMs = ServiceReplyWaitMs(job.TimeoutMs);
  capped.MaxSamples = std::clamp(job.MaxSamples, 1, sync::kMaxSamples);
  capped.SetClock = true;
  capped.Agreement = &agreement;
  capped.ConfirmOnly = false;
  const sync::TSyncResult result = server_sync.Synchronise(capped);
  if (result.Outcome != sync::TSyncOutcome::CorrectionRefused || !result.Unconfirmed) return result;

  // Other entries of the machine's list may confirm, one sample each, in the
  // time the request has left. They only confirm: none of them sets the
  // clock by its own measurement. The request's own entry (on any port) is
  // no second source, nor is an entry already asked.
  direct_limits.DeadlineMs = deadline;
  int asked = 0;
  std::vector<std::string> asked_hosts {job.Server};
  for (const time_service_link::TAllowedServer& entry : time_service_link::AllowedServerEntries(limits.ConfirmingServers)) {
    if (asked == kMaxConfirmingServers || network_.MonotonicMilliseconds() + kMinConfirmingWaitMs > deadline) break;
    if (entry.Host == "*" || std::any_of(asked_hosts.begin(), asked_hosts.end(), [&](const std::string& host) {
          return sync::SameEntry(host, entry.Host);
        })) {
      continue;
    }
    asked_hosts.push_back(entry.Host);
    ++asked;
    // Looked up as the request's own name is, bounded, and no longer than
    // the time left; then pinned, so that nothing resolves it again.
    const uint64_t left = deadline - network_.MonotonicMilliseconds();
    const TLookup found = lookup_.Resolve(entry.Host, static_cast<int>(std::min<uint64_t>(left, INT32_MAX)));
    if (found.Addresses.empty()) continue;
    std::vector<platform::TIpAddress> confirming_addresses = found.Addresses;
    if (confirming_addresses.size() > static_cast<size_t>(time_service_link::kServiceMaxAddresses)) {
      confirming_addresses.resize(time_service_link::kServiceMaxAddresses);
    }
    TPinnedNetwork confirming_network(network_, entry.Host, std::move(confirming_addresses));
    sync::TDirectServerSync confirming(confirming_network, clock_, privilege_, pause_ms_, direct_limits);
    sync::TServerJob confirm {entry.Host, entry.Port, capped.TimeoutMs, 1, true, &agreement, /*ConfirmOnly=*/true};
    const sync::TSyncResult confirmed = confirming.Synchronise(confirm);
    // Set, or agreed but the clock could not be set: either way the answer.
    if (confirmed.Outcome == sync::TSyncOutcome::Set || confirmed.Outcome == sync::TSyncOutcome::ClockNotSet) {
      return confirmed;
    }
  }
  return result;
}

}  // namespace horalink::time_service
