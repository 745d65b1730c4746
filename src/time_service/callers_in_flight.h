// Which callers have a request being answered now: one at a time for each
// user, so that one user cannot hold every pipe instance while others wait.
#pragma once

#include <mutex>
#include <set>
#include <string>

namespace horalink::time_service {

class TCallersInFlight {
 public:
  // Holds the caller's place while a request of theirs is answered.
  class TPlace {
   public:
    TPlace(TCallersInFlight& callers, std::string caller, bool held)
        : callers_(callers), caller_(std::move(caller)), held_(held) {}
    ~TPlace() {
      if (held_) callers_.Leave(caller_);
    }
    TPlace(const TPlace&) = delete;
    TPlace& operator=(const TPlace&) = delete;
    // False: a request of the same caller was already being answered.
    bool Held() const { return held_; }

   private:
    TCallersInFlight& callers_;
    std::string caller_;
    bool held_;
  };

  // Takes the caller's (a user SID; empty: callers not identified, counted
  // as one) place, unless one of their requests holds it already.
  TPlace Enter(const std::string& caller) {
    const std::lock_guard<std::mutex> lock(mutex_);
    const bool held = callers_.insert(caller).second;
    return TPlace(*this, caller, held);
  }

 private:
  void Leave(const std::string& caller) {
    const std::lock_guard<std::mutex> lock(mutex_);
    callers_.erase(caller);
  }

  std::mutex mutex_;
  std::set<std::string> callers_;
};

}  // namespace horalink::time_service
