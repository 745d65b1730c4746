// TEventLogReport: the Agent's events, with repeated failures limited.
#include "agent/event_log_report.h"

#include "product/agent_events.h"

namespace horalink::agent {

void TEventLogReport::Report(const sync::TSyncResult& result) {
  if (result.ClockSet()) {
    failures_written_.clear();
    log_.Report(product::events::AgentSyncSucceeded(result.Server, result.Address, result.OffsetSeconds));
    return;
  }
  const std::string why = sync::DescribeOutcome(result);
  const std::string failure = result.Server + '\n' + why;
  const uint64_t now = now_ms_();
  const auto written = failures_written_.find(failure);
  if (written != failures_written_.end() && now - written->second < kRepeatedFailureSpacingMs) return;
  failures_written_[failure] = now;
  log_.Report(product::events::AgentSyncFailed(result.Server, why));
}

}  // namespace horalink::agent
