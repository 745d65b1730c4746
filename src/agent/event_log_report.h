// The Agent's report to the system's event log, beside Log.txt: a success as
// information, a failure as a warning with the server and why. A success is
// written when the state changes (the first since the Agent started or since
// a failure) and otherwise at most once an hour, so a short interval does not
// fill the log with successes. A failure identical to one written less than
// an hour before (the same server and the same reason) is not written again,
// so a dead server does not flood the log; a success forgets the failures
// written.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>

#include "agent/attempt_reporter.h"
#include "platform/event_log.h"

namespace horalink::agent {

// The least time between two identical failures written.
inline constexpr uint64_t kRepeatedFailureSpacingMs = 3600000;
// The least time between two successes written with no failure between them.
inline constexpr uint64_t kRepeatedSuccessSpacingMs = 3600000;

class TEventLogReport : public IAttemptReport {
 public:
  // now_ms: a clock in ms that never goes back (the timers' tick count).
  TEventLogReport(platform::IEventLog& log, std::function<uint64_t()> now_ms)
      : log_(log), now_ms_(std::move(now_ms)) {}
  void Report(const sync::TSyncResult& result) override;

 private:
  platform::IEventLog& log_;
  std::function<uint64_t()> now_ms_;
  // When each failure (server and reason) was last written.
  std::map<std::string, uint64_t> failures_written_;
  // When the last success was written, while no failure has come since
  // it; nothing at the start and after a failure.
  std::optional<uint64_t> success_written_;
};

}  // namespace horalink::agent
