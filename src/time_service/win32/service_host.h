// The time service's work between its start and its stop, apart from the
// service manager, so that a test build can run the very same code as a
// plain process and read the events it writes.
#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>

#include "platform/event_log.h"
#include "time_service/warning_limit.h"

namespace horalink::time_service {

// Makes the real clock, network, settings reader and exchanger, opens the
// pipe and serves it until stop_event is set. running is called once the
// pipe is open. Returns ERROR_SUCCESS after a stop, or at once the system's
// error that kept the pipe from opening (ERROR_ACCESS_DENIED: another
// program holds its name), which it has written to events as the failed
// start. Every request's events go to events too, the warnings about one
// caller at most one each warning_spacing_ms: the service's minute, shorter
// only where a test runs this code as a plain process.
DWORD RunTimeServiceHost(HANDLE stop_event, platform::IEventLog& events, const std::function<void()>& running,
                         uint64_t warning_spacing_ms = kCallerWarningSpacingMs);

}  // namespace horalink::time_service
