// One Agent per user session: the Agent holds the session's Agent name for
// its whole run; a second one started in the session finds it held and
// ends at once, with no box, leaving the first alone. The Configurator asks
// whether the name is held to know that an Agent runs.
#pragma once

#include "platform/single_instance.h"
#include "product/single_instance_names.h"

namespace horalink::agent {

// True when this Agent may run: no other Agent of the session holds the name.
inline bool ClaimAgentInstance(platform::ISingleInstance& instances) {
  return instances.Claim(product::kAgentInstanceName);
}

}  // namespace horalink::agent
