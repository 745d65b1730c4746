// The time service's answer to one request on its pipe: the request read,
// the server checked against the machine's list, the rate limit kept per
// server, and one synchronisation made, its result sent back as the reply
// and written to the event log with the caller.
#pragma once

#include <cstddef>
#include <cstdint>
#include <future>
#include <map>
#include <mutex>
#include <string>
#include <string_view>

#include "platform/event_log.h"
#include "sync/time_service_protocol.h"
#include "time_service/caller.h"
#include "time_service/machine_settings.h"
#include "time_service/monotonic_clock.h"
#include "time_service/sync_exchanger.h"

namespace horalink::time_service {

// No exchange with a server and port starts sooner than this after the
// last one with them started.
inline constexpr uint64_t kMinExchangeIntervalMs = 15000;

class TRequestHandler {
 public:
  TRequestHandler(IMachineSettingsSource& settings, ISyncExchanger& exchanger, IMonotonicClock& clock,
                  platform::IEventLog& events)
      : settings_(settings), exchanger_(exchanger), clock_(clock), events_(events) {}

  // The reply text to a request text as received; safe to call from
  // several threads at once. The machine's settings are read afresh for
  // each request. A request for a server the list does not allow is refused
  // before anything else. A good request for a server and port (the host
  // without regard to ASCII case) within kMinExchangeIntervalMs of the
  // start of the last exchange with them gets that exchange's reply,
  // waiting for it while it runs, and starts none; requests for other
  // servers are not held up by it.
  // Every clock set is written to the event log with the caller, once, by
  // the request whose exchange set it; every refusal, a reused one too,
  // with the caller it was sent to.
  std::string Handle(std::string_view request_text, const TCaller& caller = {});

  // How many servers the rate limit remembers now (records are forgotten
  // once older than kMinExchangeIntervalMs, at the next exchange).
  size_t RecentServerCount();

 private:
  // The last exchange with one server and port: when it started, and its
  // reply once it is there.
  struct TExchangeRecord {
    uint64_t StartMs = 0;
    std::shared_future<sync::TSyncReply> Reply;
  };

  sync::TSyncReply Answer(std::string_view request_text, const TCaller& caller);
  sync::TSyncReply ExchangeOrReuse(const sync::TSyncRequest& request, const TExchangeLimits& limits,
                                   const TCaller& caller);
  sync::TSyncReply RunExchange(const sync::TSyncRequest& request, const TExchangeLimits& limits,
                               const TCaller& caller);
  // The event of a refusal sent to caller; host empty when the request could not be read.
  void ReportRefusal(const TCaller& caller, std::string_view host, int port, const sync::TSyncReply& reply);

  IMachineSettingsSource& settings_;
  ISyncExchanger& exchanger_;
  IMonotonicClock& clock_;
  platform::IEventLog& events_;
  // Guards records_ only; never held during an exchange.
  std::mutex mutex_;
  // By host in ASCII lower case and port; only records younger than
  // kMinExchangeIntervalMs are kept.
  std::map<std::string, TExchangeRecord> records_;
};

}  // namespace horalink::time_service
