// The time service's work between its start and its stop, apart from the
// service manager, so that a test build can run the very same code as a
// plain process and read the events it writes.
#pragma once

#include <windows.h>

#include <functional>

#include "platform/event_log.h"

namespace horalink::time_service {

// Makes the real clock, network, settings reader and exchanger, opens the
// pipe and serves it until stop_event is set. running is called once the
// pipe is open. Returns ERROR_SUCCESS after a stop, or at once the system's
// error that kept the pipe from opening (ERROR_ACCESS_DENIED: another
// program holds its name), which it has written to events as the failed
// start. Every request's events go to events too.
DWORD RunTimeServiceHost(HANDLE stop_event, platform::IEventLog& events, const std::function<void()>& running);

}  // namespace horalink::time_service
