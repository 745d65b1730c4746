// The time service's events in the system's log: the texts and levels of a
// clock set, a refusal and a failed start, built here so that they are tested natively.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/event_log.h"
#include "platform/windows_time.h"
#include "sync/sync_result.h"
#include "time_service_link/time_service_protocol.h"
#include "time_service/caller.h"

namespace horalink::time_service {

// Each event about a caller's request carries the caller's user SID in the
// event's user field as well as in its text.

// The clock set for caller by result (Outcome Set): who asked, the server,
// port and address, the offset and round trip, the clock before and after.
platform::TEvent ClockSetEvent(const TCaller& caller, const sync::TSyncResult& result);

// A refusal sent to caller: who asked, the server and port asked for (host
// empty: the request could not be read, and neither is shown), the reply's
// word and detail, and how many of the caller's refusals were left out of
// the log before this one.
platform::TEvent RefusalEvent(const TCaller& caller, std::string_view host, int port, const time_service_link::TSyncReply& reply,
                              uint64_t left_out = 0);

// The step of result (Outcome StepBudgetRefused) refused for caller: who
// asked, the server, port and address, the step and the bound in seconds.
platform::TEvent StepBudgetEvent(const TCaller& caller, const sync::TSyncResult& result, uint32_t max_seconds);

// The service did not start: why (see StartFailureReason).
platform::TEvent StartFailedEvent(const std::string& why);

// What the service was doing when its start failed.
enum class TStartStep {
  StopEvent,  // making the event that tells its threads to stop
  Pipe,       // making its pipe's instances
};

// Why the start failed, from the step, the system's error code and its text.
// The pipe refused with ERROR_ACCESS_DENIED means another program holds
// its name, and says so.
std::string StartFailureReason(TStartStep step, uint32_t error, const std::string& system_text);

// At the service's start: the warning that Windows' own time service sets
// the clock as well, written to events when it does; nothing otherwise.
void ReportWindowsTime(platform::IWindowsTime& windows_time, platform::IEventLog& events);

// A local date-time as the events show it: "2026-12-17 15:04:05.123"; "-" for 0.
std::string EventDateTime(TLocalDateTime value);

}  // namespace horalink::time_service
