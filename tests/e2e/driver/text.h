// UTF-8 and UTF-16 text for the driver, and reading a window's text.
#pragma once

#include <windows.h>

#include <string>

namespace horalink::e2e {

std::wstring Wide(const std::string& utf8);
std::string Utf8(const std::wstring& wide);

// The text of any window, of any process (WM_GETTEXT), in UTF-8.
std::string WindowText(HWND window);
// The window's class name, in UTF-8.
std::string ClassName(HWND window);
// The name a Win32-backend program gave the window (its HoralinkName atom), or "".
std::string AutomationName(HWND window);

}  // namespace horalink::e2e
