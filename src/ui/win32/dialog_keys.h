// The keys a form handles itself before a control sees them: Enter (the
// focused or the default button), Esc (the cancel button), Tab (the next
// control of the tab order) and Alt with a letter (access keys).
#pragma once

#include "ui/win32/windows_api.h"

namespace horalink::ui::win32 {

// Handles the message when it is one of those keys for one of this
// backend's forms; returns whether it did (then it is not dispatched).
bool HandleDialogKey(const MSG& message);

}  // namespace horalink::ui::win32
