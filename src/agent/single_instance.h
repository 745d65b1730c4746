// One Agent per user session: the Agent holds the session's Agent object
// for its whole run; a second one started in the session finds it held and
// ends at once, with no box, leaving the first alone.
#pragma once

#include <memory>

#include "platform/session_mutex.h"
#include "product/agent_instance.h"

namespace horalink::agent {

// The hold this Agent keeps while it runs, or nullptr when another Agent of
// the session runs.
inline std::unique_ptr<platform::ISessionMutexHold> HoldAgentInstance(platform::ISessionMutexes& objects) {
  return objects.TryHold(product::kAgentInstanceObject);
}

}  // namespace horalink::agent
