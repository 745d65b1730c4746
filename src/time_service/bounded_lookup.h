// A server name's lookup with a deadline: the system's lookup runs on a
// worker thread of its own, and one still running at the deadline is
// abandoned, so that a slow resolver never holds a pipe instance longer
// than the service's cap.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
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
  // Of them, at most max_per_caller for any one caller (by default no
  // fewer than max_running): one caller's requests for a name that resolves
  // slowly, one after another, cannot hold them all while others wait.
  TBoundedLookup(TResolveFunction resolve, int deadline_ms, int max_running, int max_per_caller = 0);

  // The name's addresses within deadline_ms (or within_ms, when that is
  // shorter and not negative). An address literal is read at once, without a
  // worker. No address, the deadline passed, or too many lookups still
  // running: none, with the reason. ResolveFor counts the lookup as the
  // caller's too (a user SID; empty, callers not identified, counted as
  // one), and refuses it when max_per_caller of theirs still run; Resolve,
  // for the service's own lookups, counts it in the total only.
  TLookup Resolve(const std::string& host, int within_ms = -1);
  TLookup ResolveFor(const std::string& caller, const std::string& host, int within_ms = -1);

  // The lookups whose workers have not ended yet (abandoned ones too), all
  // of them and a caller's.
  int Running() const;
  int Running(const std::string& caller) const;

 private:
  // The workers still running, shared with them: each counts itself out
  // when it ends, which may be after this object is gone.
  struct TCounts {
    mutable std::mutex Mutex;
    int Total = 0;
    std::map<std::string, int> ByCaller;
  };
  // Counts a lookup out (and the caller's, when it has one): its worker
  // ended, or never started.
  static void CountOut(TCounts& counts, const std::optional<std::string>& caller);
  TLookup Lookup(const std::optional<std::string>& caller, const std::string& host, int within_ms);

  TResolveFunction resolve_;
  int deadline_ms_;
  int max_running_;
  int max_per_caller_;
  std::shared_ptr<TCounts> counts_ = std::make_shared<TCounts>();
};

}  // namespace horalink::time_service
