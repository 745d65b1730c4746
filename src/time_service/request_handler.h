// The time service's answer to one request on its pipe: the request read,
// the server checked against the machine's list, one request at a time for
// each caller, its name resolved once within a deadline, the rate limit
// kept per address and port, and one synchronisation made, its result sent
// back as the reply and written to the event log with the caller.
#pragma once

#include <cstddef>
#include <cstdint>
#include <future>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "platform/event_log.h"
#include "platform/network.h"
#include "time_service_link/time_service_protocol.h"
#include "time_service/caller.h"
#include "time_service/callers_in_flight.h"
#include "time_service/machine_settings.h"
#include "time_service/monotonic_clock.h"
#include "time_service/sync_exchanger.h"
#include "time_service/warning_limit.h"

namespace horalink::time_service {

// No exchange with an address and port starts sooner than this after the
// last one with them started, for each sample that one sent, nor while it runs.
inline constexpr uint64_t kMinExchangeIntervalMs = 15000;

class TRequestHandler {
 public:
  // warning_spacing_ms: the least time between two warnings about one
  // caller (see TWarningLimit); shorter only in a test run of the service's code.
  TRequestHandler(IMachineSettingsSource& settings, ISyncExchanger& exchanger, IMonotonicClock& clock,
                  platform::IEventLog& events, uint64_t warning_spacing_ms = kCallerWarningSpacingMs)
      : settings_(settings),
        exchanger_(exchanger),
        clock_(clock),
        events_(events),
        warnings_(clock, warning_spacing_ms) {}

  // The reply text to a request text as received; safe to call from
  // several threads at once. The machine's settings are read afresh for
  // each request. A request for a server the list does not allow is
  // refused before anything else. A good request of a caller (by user SID)
  // whose earlier good request is still being resolved or exchanged is
  // refused as busy at once. Then the name is
  // resolved (within time_service_link::kServiceMaxLookupMs), and a name with no address
  // is refused as a network error. A good request for a port and any of the
  // addresses its name gave, within kMinExchangeIntervalMs of the start of
  // the last exchange with that address and port, starts none, waiting
  // while that one runs (so "[::1]", "::1" and every name of one address
  // share one record; an exchange that sent n samples stands for n times
  // the interval, and for as long as it runs); requests for other addresses
  // are not held up by it. It gets that exchange's reply when the clock was
  // set, or when the exchange was its own caller's; a failure got with
  // another caller's timeout and samples is not its answer: it is refused
  // as busy with time_service_link::kRecentlyAskedDetail.
  // Every clock set is written to the event log with the caller, once, by
  // the request whose exchange set it, and so is a step refused by the day's
  // budget; every refusal, a reused one too, with the caller it was sent
  // to, at most one a minute for each caller (the next one written says how
  // many were left out).
  std::string Handle(std::string_view request_text, const TCaller& caller = {});

  // How many addresses and ports the rate limit remembers now (records are
  // forgotten once they no longer stand in for an exchange, at the next one).
  size_t RecentServerCount();

 private:
  // What an exchange gave: its reply, and at most how many samples it sent
  // to any one address (at least 1).
  struct TExchangeDone {
    time_service_link::TSyncReply Reply;
    int SamplesSent = 1;
  };
  // The last exchange with one address and port: when it started, what it
  // gave once it is there, and the caller (user SID) whose request ran it.
  struct TExchangeRecord {
    uint64_t StartMs = 0;
    std::shared_future<TExchangeDone> Done;
    std::string CallerSid;
  };

  time_service_link::TSyncReply Answer(std::string_view request_text, const TCaller& caller);
  time_service_link::TSyncReply ExchangeOrReuse(const time_service_link::TSyncRequest& request,
                                   const std::vector<platform::TIpAddress>& addresses, const TExchangeLimits& limits,
                                   const TCaller& caller);
  TExchangeDone RunExchange(const time_service_link::TSyncRequest& request,
                            const std::vector<platform::TIpAddress>& addresses, const TExchangeLimits& limits,
                            const TCaller& caller);
  // The event of a refusal sent to caller, unless the caller had one
  // written less than a minute ago; host empty when the request could not be read.
  void ReportRefusal(const TCaller& caller, std::string_view host, int port, const time_service_link::TSyncReply& reply);

  IMachineSettingsSource& settings_;
  ISyncExchanger& exchanger_;
  IMonotonicClock& clock_;
  platform::IEventLog& events_;
  TWarningLimit warnings_;
  TCallersInFlight callers_;
  // Guards records_ only; never held during an exchange.
  std::mutex mutex_;
  // By address (FormatAddress) and port; only records still standing in
  // for a new exchange (see IsRecent) are kept. An exchange is recorded under each
  // address of its name.
  std::map<std::string, TExchangeRecord> records_;
};

}  // namespace horalink::time_service
