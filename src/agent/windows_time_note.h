// The Agent's note at its start that Windows' own time service sets the
// clock as well: the line for Log.txt (the whole notice goes to the event log).
#pragma once

#include <string>

#include "platform/windows_time.h"

namespace horalink::agent {

// The log line's text after the date and time, beginning with two blanks;
// empty when there is nothing to tell.
std::string WindowsTimeLogText(const platform::TWindowsTimeState& state);

}  // namespace horalink::agent
