// The time service's warnings per caller: at most one a minute for each
// user, the next one written saying how many were left out, so that no
// user can flood the service's log with bad requests.
#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>

#include "time_service/monotonic_clock.h"

namespace horalink::time_service {

// The least time between two warnings about one caller.
inline constexpr uint64_t kCallerWarningSpacingMs = 60000;

class TWarningLimit {
 public:
  // spacing_ms is the service's minute; a test run of the service's code
  // may give a shorter one, to see a flood's count without waiting a minute.
  explicit TWarningLimit(IMonotonicClock& clock, uint64_t spacing_ms = kCallerWarningSpacingMs)
      : clock_(clock), spacing_ms_(spacing_ms) {}

  // Whether a warning about this caller (a user SID; empty: callers not
  // identified, counted as one) may be written now: if so, how many of
  // theirs were left out since the last one written; if not, nothing, and
  // this one is counted as left out. Safe from several threads.
  std::optional<uint64_t> Admit(const std::string& caller);

  // How many callers it remembers now (those with a warning left out, and
  // those written to less than the spacing ago).
  size_t CallerCount();

 private:
  struct TCallerWarnings {
    uint64_t WrittenMs = 0;
    uint64_t LeftOut = 0;
  };

  IMonotonicClock& clock_;
  const uint64_t spacing_ms_;
  std::mutex mutex_;
  std::map<std::string, TCallerWarnings> callers_;
};

}  // namespace horalink::time_service
