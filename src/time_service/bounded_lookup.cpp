// A name's lookup on a worker thread, waited for until a deadline and abandoned after it.
#include "time_service/bounded_lookup.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>
#include <utility>

#include "platform/exception.h"

namespace horalink::time_service {
namespace {

// One lookup's outcome, shared by the request that waits and the worker:
// whichever goes last frees it.
struct TLookupState {
  // Guards Finished and Result, which the worker writes and the waiting request reads.
  std::mutex Mutex;
  std::condition_variable Done;
  // The condition the request waits on: it covers a worker that finishes before the wait begins,
  // and spurious wakeups.
  bool Finished = false;
  TLookup Result;
};
}  // namespace

// Static, and given the counts, because a worker may call it after its TBoundedLookup is gone.
void TBoundedLookup::CountOut(TCounts& counts, const std::optional<std::string>& caller) {
  const std::lock_guard<std::mutex> lock(counts.Mutex);
  --counts.Total;
  if (!caller) return;
  const auto found = counts.ByCaller.find(*caller);
  // A caller's entry goes with their last lookup, so the map does not grow with callers that have
  // none running.
  if (found != counts.ByCaller.end() && --found->second <= 0) counts.ByCaller.erase(found);
}

// A max_per_caller of 0 or less becomes max_running, which leaves the total as the only effective
// limit.
TBoundedLookup::TBoundedLookup(TResolveFunction resolve, int deadline_ms, int max_running, int max_per_caller)
    : resolve_(std::move(resolve)),
      deadline_ms_(deadline_ms),
      max_running_(max_running),
      max_per_caller_(max_per_caller > 0 ? max_per_caller : max_running) {}

int TBoundedLookup::Running() const {
  const std::lock_guard<std::mutex> lock(counts_->Mutex);
  return counts_->Total;
}

int TBoundedLookup::Running(const std::string& caller) const {
  const std::lock_guard<std::mutex> lock(counts_->Mutex);
  const auto found = counts_->ByCaller.find(caller);
  return found == counts_->ByCaller.end() ? 0 : found->second;
}

TLookup TBoundedLookup::Resolve(const std::string& host, int within_ms) { return Lookup(std::nullopt, host, within_ms); }

TLookup TBoundedLookup::ResolveFor(const std::string& caller, const std::string& host, int within_ms) {
  return Lookup(caller, host, within_ms);
}

TLookup TBoundedLookup::Lookup(const std::optional<std::string>& caller, const std::string& host, int within_ms) {
  // With a deadline of 3000 ms, within_ms 500 waits 500, 5000 waits 3000 and -1 waits 3000.
  const int wait_ms = within_ms >= 0 ? std::min(within_ms, deadline_ms_) : deadline_ms_;
  TLookup lookup;
  // Comes before the limits, so a literal is answered even when every place is taken.
  if (const std::optional<platform::TIpAddress> literal = platform::ParseAddressLiteral(host)) {
    lookup.Addresses.push_back(*literal);
    return lookup;
  }
  // Counted in before the worker starts, out by the worker itself.
  {
    // Both limits are checked and both counts raised under one lock; otherwise two requests could
    // each take the last place.
    const std::lock_guard<std::mutex> lock(counts_->Mutex);
    if (counts_->Total >= max_running_) {
      lookup.ErrorText = "too many name lookups are still running";
      return lookup;
    }
    if (caller) {
      int& callers = counts_->ByCaller[*caller];
      if (callers >= max_per_caller_) {
        lookup.ErrorText = "too many of this caller's name lookups are still running";
        return lookup;
      }
      ++callers;
    }
    ++counts_->Total;
  }
  const auto state = std::make_shared<TLookupState>();
  try {
    // The worker holds its own copies of the function, the name, the state
    // and the counts; nothing of this object or the request.
    std::thread([state, resolve = resolve_, host, caller, counts = counts_] {
      TLookup result;
      try {
        result.Addresses = resolve(host);
      } catch (const EIdSocketError& e) {
        result.ErrorText = e.Message();
      } catch (...) {
        result.ErrorText = "the name lookup failed";
      }
      // Gives a reason when the function returned no address without raising, or raised with an
      // empty message.
      if (result.Addresses.empty() && result.ErrorText.empty()) result.ErrorText = "the name has no address";
      {
        const std::lock_guard<std::mutex> lock(state->Mutex);
        state->Result = std::move(result);
        state->Finished = true;
      }
      state->Done.notify_all();
      // Only now is the place free: an abandoned lookup keeps counting against both limits until
      // its resolve call returns.
      CountOut(*counts, caller);
    }).detach();
  } catch (const std::exception&) {
    // The worker never started, so the places taken above are given back here.
    CountOut(*counts_, caller);
    lookup.ErrorText = "no thread for the name lookup";
    return lookup;
  }
  std::unique_lock<std::mutex> lock(state->Mutex);
  // The wait releases the mutex, which lets the worker store its result. After a timeout the
  // worker's own share keeps the state alive for its late write.
  if (!state->Done.wait_for(lock, std::chrono::milliseconds(wait_ms), [&] { return state->Finished; })) {
    lookup.ErrorText = "the name lookup took longer than " + std::to_string(wait_ms) + " ms";
    return lookup;
  }
  return std::move(state->Result);
}

}  // namespace horalink::time_service
