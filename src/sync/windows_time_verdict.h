// Whether Windows' own time service also sets this PC's clock, and the
// words that tell a user so: two programs that step one clock toward
// different servers undo each other, and nothing else would say why.
#pragma once

#include <optional>
#include <string>

#include "platform/event_log.h"
#include "platform/windows_time.h"

namespace horalink::sync {

enum class TWindowsTimeVerdict {
  Absent,    // no W32Time on this system
  Idle,      // disabled, or told not to sync (Type NoSync)
  Syncs,     // syncs with time servers of its own (NTP, AllSync, or no Type: its default)
  Domain,    // follows the domain's hierarchy (NT5DS)
};

// The verdict on what could be read. A stopped service still counts as
// syncing unless it is disabled: Windows starts it on demand, from a trigger
// or from its weekly scheduled task.
TWindowsTimeVerdict JudgeWindowsTime(const platform::TWindowsTimeState& state);

// The servers of its NtpServer value as a user reads them: each peer
// without its ",0x9" flags, joined by ", "; empty when there are none.
std::string WindowsTimeServers(const platform::TWindowsTimeState& state);

// What a user is told about it, in Russian, servers (WindowsTimeServers)
// named when known; empty when there is nothing to tell (Absent, Idle).
std::string WindowsTimeNotice(TWindowsTimeVerdict verdict, const std::string& servers = "");

// The warning a program writes to the system's log once at its start when
// the service also sets the clock: the Type read, the servers and the
// notice; nothing when there is nothing to tell.
std::optional<platform::TEvent> WindowsTimeEvent(const platform::TWindowsTimeState& state);

}  // namespace horalink::sync
