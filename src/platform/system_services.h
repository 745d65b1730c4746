// The real operating-system services of the platform this program is built for.
#pragma once

#include <memory>

#include "platform/network.h"
#include "platform/system_clock.h"

namespace horalink::platform {

std::unique_ptr<ISystemClock> CreateSystemClock();
std::unique_ptr<IClockPrivilege> CreateClockPrivilege();
std::unique_ptr<INetwork> CreateNetwork();

}  // namespace horalink::platform
