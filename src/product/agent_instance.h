// The name of the session object that a running Agent holds: one Agent per
// user session. A second Agent that finds it held ends at once; the
// Configurator can ask whether it is held to know that an Agent runs.
#pragma once

#include "product/product_info.h"

namespace horalink::product {

// Without the session namespace (Local\), which the platform layer adds.
inline constexpr char kAgentInstanceObject[] = HORALINK_PRODUCT_NAME ".Agent.Instance";

}  // namespace horalink::product
