// A server name's lookup with a deadline: the system's lookup runs on a
// worker thread of its own, and one still running at the deadline is
// abandoned, so that a slow resolver never holds a pipe instance longer
// than the service's cap.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/network.h"

namespace horalink::time_service {

// What a lookup gave: the addresses in the system's order, or none and why.
struct TLookup {
  std::vector<platform::TIpAddress> Addresses;
  std::string ErrorText;
};

// The lookup itself (INetwork::Resolve): raises EIdSocketError when there
// is no address. It runs on a worker that may outlive the TBoundedLookup
// and the request, so it must own (share) everything it uses.
using TResolveFunction = std::function<std::vector<platform::TIpAddress>(const std::string&)>;

class TBoundedLookup {
 public:
  // At most max_running lookups at once, finished or abandoned: a
  // resolver that never answers cannot make the service pile up threads.
  TBoundedLookup(TResolveFunction resolve, int deadline_ms, int max_running);

  // The name's addresses within deadline_ms (or within_ms, when that is
  // shorter and not negative). An address literal is read at once, without a
  // worker. No address, the deadline passed, or too many lookups still
  // running: none, with the reason.
  TLookup Resolve(const std::string& host, int within_ms = -1);

  // The lookups whose workers have not ended yet (abandoned ones too).
  int Running() const { return running_->load(); }

 private:
  TResolveFunction resolve_;
  int deadline_ms_;
  int max_running_;
  // Shared with the workers, which count themselves out when they end.
  std::shared_ptr<std::atomic<int>> running_ = std::make_shared<std::atomic<int>>(0);
};

}  // namespace horalink::time_service
