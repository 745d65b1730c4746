// TEventLogReport: the Agent's events, repeated successes and failures thinned out.
#include "agent/event_log_report.h"

#include "product/agent_events.h"

namespace horalink::agent {

void TEventLogReport::Report(const sync::TSyncResult& result) {
  const uint64_t now = now_ms_();
  if (result.ClockSet()) {
    failures_written_.clear();
    // The same state as the last success written, within the hour: nothing new.
    if (success_written_ && now - *success_written_ < kRepeatedSuccessSpacingMs) return;
    success_written_ = now;
    log_.Report(product::events::AgentSyncSucceeded(result.Server, result.Address, result.OffsetSeconds));
    return;
  }
  success_written_.reset();
  const std::string why = sync::DescribeOutcome(result);
  const std::string failure = result.Server + '\n' + why;
  const auto written = failures_written_.find(failure);
  if (written != failures_written_.end() && now - written->second < kRepeatedFailureSpacingMs) return;
  failures_written_[failure] = now;
  log_.Report(product::events::AgentSyncFailed(result.Server, why));
}

}  // namespace horalink::agent
