// Puts a component's name on its native window for test drivers (see
// automation_name.h) and takes it off again.
#pragma once

#include "ui/win32/windows_api.h"

#include <string>

namespace horalink::ui::win32 {

// Stores the name as the window's HoralinkName atom.
void SetAutomationName(HWND window, const std::string& name);
// Removes the atom; call before the window is destroyed.
void ClearAutomationName(HWND window);

}  // namespace horalink::ui::win32
