// Modal message boxes (MessageBoxW) that carry their style flags on their
// window for test drivers.
#pragma once

#include "ui/win32/windows_api.h"

#include <cstdint>
#include <string>

namespace horalink::ui::win32 {

// Shows a message box owned by owner and returns the id of the button pressed.
int ShowMessageBox(HWND owner, const std::string& text, const std::string& caption, uint32_t flags);

}  // namespace horalink::ui::win32
