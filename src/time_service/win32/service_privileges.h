// The service's own token: the privileges it does not need, taken away.
#pragma once

namespace horalink::time_service {

// Removes from this process's token every privilege but the right to set
// the clock and the right to pass through folders; a fault later in the
// service then cannot use the others. True when the token was adjusted.
bool KeepOnlyClockPrivileges();

}  // namespace horalink::time_service
