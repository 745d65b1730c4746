// Whether Windows' own time service also sets this PC's clock, and the
// words that tell a user so: two programs that step one clock toward
// different servers undo each other, and nothing else would say why.
#pragma once

#include <string>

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

// What a user is told about it, in Russian; empty when there is nothing to
// tell (Absent, Idle).
std::string WindowsTimeNotice(TWindowsTimeVerdict verdict);

}  // namespace horalink::sync
