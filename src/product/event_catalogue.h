// The events the programs write to the system's log: the source, and each
// event's id, level and count of insertion strings. The message table
// (event_messages.mc, compiled into HoralinkService.exe) holds the texts for
// these ids; a test reads it back against this list.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/event_log.h"
#include "platform/seconds_text.h"

namespace horalink::product::events {

// The Agent's source, in the Application log. Every user's Agent writes
// under it, so the time service does not: its events go to a log of its own
// under a source of its own (product::kServiceEventLog,
// product::kServiceEventSource), which only the service's account, SYSTEM
// and administrators may write.
inline constexpr char kEventSource[] = "Horalink";
// Where the package registers the Agent's source, under HKEY_LOCAL_MACHINE.
inline constexpr char kEventSourceKey[] = R"(SYSTEM\CurrentControlSet\Services\EventLog\Application\Horalink)";

struct TEventKind {
  uint32_t Id;
  // The name the message table gives the id.
  const char* SymbolicName;
  platform::TEventLevel Level;
  // How many insertion strings (%1..%n) the message takes.
  size_t StringCount;
};

// The time service set the clock: the caller's user SID and process id,
// server, port, address, offset and round trip in seconds, the clock
// before and after.
inline constexpr TEventKind kServiceClockSet {100, "HORALINK_SERVICE_CLOCK_SET", platform::TEventLevel::Information, 9};
// The time service refused a request: the caller's user SID and process id,
// the server and port asked for ("-" when the request could not be read),
// the reply's word and its detail ("-" when it has none), and how many
// refusals of the same user were left out of the log before this one (at
// most one is written a minute for each user).
inline constexpr TEventKind kServiceRequestRefused {101, "HORALINK_SERVICE_REQUEST_REFUSED",
                                                    platform::TEventLevel::Warning, 7};
// The time service could not start: why.
inline constexpr TEventKind kServiceStartFailed {102, "HORALINK_SERVICE_START_FAILED", platform::TEventLevel::Error, 1};
// The time service refused to step the clock: with the steps it made in the
// last 24 hours the clock would move further than MaxCorrectionSeconds. The
// caller's user SID and process id, server, port, address, the step refused
// in seconds and the bound in seconds.
inline constexpr TEventKind kServiceStepBudgetExceeded {103, "HORALINK_SERVICE_STEP_BUDGET_EXCEEDED",
                                                        platform::TEventLevel::Warning, 7};
// The Agent synchronised the clock: the server, the address, the offset in seconds.
inline constexpr TEventKind kAgentSyncSucceeded {200, "HORALINK_AGENT_SYNC_SUCCEEDED",
                                                 platform::TEventLevel::Information, 3};
// The Agent could not synchronise the clock: the server (the last one
// tried), and why.
inline constexpr TEventKind kAgentSyncFailed {201, "HORALINK_AGENT_SYNC_FAILED", platform::TEventLevel::Warning, 2};

// Windows' own time service also sets this computer's clock, written once
// at its start by the Agent and by the time service, each under its own
// source: W32Time's Type as read ("-" when missing), its servers ("-" when
// none) and what the user is told about it.
inline constexpr TEventKind kWindowsTimeAlsoSyncs {300, "HORALINK_WINDOWS_TIME_ALSO_SYNCS",
                                                   platform::TEventLevel::Warning, 3};

inline constexpr TEventKind kAllEventKinds[] = {kServiceClockSet,    kServiceRequestRefused, kServiceStartFailed,
                                                kServiceStepBudgetExceeded, kAgentSyncSucceeded,   kAgentSyncFailed,
                                                kWindowsTimeAlsoSyncs};

// An event of this kind with these insertion strings, in the message's order.
inline platform::TEvent MakeEvent(const TEventKind& kind, std::vector<std::string> strings) {
  return platform::TEvent {kind.Level, kind.Id, std::move(strings), {}};
}

// A figure in seconds as the events show it, to the microsecond: "+0.004218"
// with its sign for an offset, "0.018734" for a round trip.
inline std::string EventSeconds(double seconds, bool with_sign) { return platform::SecondsText(seconds, with_sign); }

// An insertion string that must not be empty, so the message reads well: "-" for nothing.
inline std::string EventText(std::string text) { return text.empty() ? std::string("-") : text; }

}  // namespace horalink::product::events
