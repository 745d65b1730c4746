// Which callers hold a place now, and how many each: a request being
// answered (one for each user), a pipe instance held (a few for each user),
// so that one user cannot hold every place while others wait.
#pragma once

#include <cstddef>
#include <map>
#include <mutex>
#include <string>

namespace horalink::time_service {

class TCallersInFlight {
 public:
  // Holds one of the caller's places while it lives.
  class TPlace {
   public:
    TPlace(TCallersInFlight& callers, std::string caller, bool held)
        : callers_(callers), caller_(std::move(caller)), held_(held) {}
    ~TPlace() {
      if (held_) callers_.Leave(caller_);
    }
    TPlace(const TPlace&) = delete;
    TPlace& operator=(const TPlace&) = delete;
    // False: the caller held all their places already.
    bool Held() const { return held_; }

   private:
    TCallersInFlight& callers_;
    std::string caller_;
    bool held_;
  };

  // places_each: how many places one caller may hold at once (at least one).
  explicit TCallersInFlight(size_t places_each = 1) : places_each_(places_each == 0 ? 1 : places_each) {}

  // Takes one of the caller's (a user SID; empty: callers not identified,
  // counted as one) places, unless they hold all of them already.
  TPlace Enter(const std::string& caller) {
    const std::lock_guard<std::mutex> lock(mutex_);
    size_t& held = held_[caller];
    const bool free = held < places_each_;
    if (free) ++held;
    return TPlace(*this, caller, free);
  }

 private:
  void Leave(const std::string& caller) {
    const std::lock_guard<std::mutex> lock(mutex_);
    const auto it = held_.find(caller);
    if (it != held_.end() && --it->second == 0) held_.erase(it);
  }

  const size_t places_each_;
  std::mutex mutex_;
  // Only callers that hold at least one place.
  std::map<std::string, size_t> held_;
};

}  // namespace horalink::time_service
