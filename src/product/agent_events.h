// The Agent's two events for one synchronisation, built from what it knows of the result.
#pragma once

#include <string>

#include "platform/event_log.h"
#include "product/event_catalogue.h"

namespace horalink::product::events {

// The clock was synchronised: the server as listed, the address that
// answered and the offset applied, in seconds.
inline platform::TEvent AgentSyncSucceeded(const std::string& server, const std::string& address,
                                           double offset_seconds) {
  return MakeEvent(kAgentSyncSucceeded, {EventText(server), EventText(address), EventSeconds(offset_seconds, true)});
}

// The clock was not synchronised: the last server tried and why (for
// example sync::DescribeOutcome's text).
inline platform::TEvent AgentSyncFailed(const std::string& server, const std::string& why) {
  return MakeEvent(kAgentSyncFailed, {EventText(server), EventText(why)});
}

}  // namespace horalink::product::events
