// Who is at the other end of one of the service's pipe instances: the client's user and process.
#pragma once

#include <windows.h>

#include "time_service/caller.h"

namespace horalink::time_service {

// The connected client's process id and user SID. The user is read from the
// client's token through impersonation at the level the client allows
// (identification is enough), and the thread is back to the service's own
// identity before this returns. What cannot be learned stays empty or 0:
// the user of a client that connected anonymously, and, on a system that
// lets a pipe server impersonate its client only once it has read from it,
// the user of a client that has not written yet.
TCaller IdentifyPipeClient(HANDLE pipe);

}  // namespace horalink::time_service
