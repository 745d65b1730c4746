// The names by which each program keeps to one running copy per user
// session (platform::ISingleInstance), and the Configurator's window class,
// by which a second copy finds the first to bring it to the front.
#pragma once

#include "product/product_info.h"

namespace horalink::product {

inline constexpr char kConfiguratorInstanceName[] = HORALINK_PRODUCT_NAME ".Configurator";
inline constexpr char kAgentInstanceName[] = HORALINK_PRODUCT_NAME ".Agent";
inline constexpr char kConfiguratorWindowClass[] = HORALINK_PRODUCT_NAME "ConfiguratorWindow";

}  // namespace horalink::product
