// UTF-8 and UTF-16 text for the driver, and reading a window's text.
#include "driver/text.h"

#include <vector>

#include "platform/win32/text_win32.h"
#include "ui/win32/automation_name.h"

namespace horalink::e2e {

// Converts text between the two encodings and reads a window's text, class and automation name as
// UTF-8. A failed read gives an empty string, so searches can call these on windows that vanish or
// hang.
std::wstring Wide(const std::string& utf8) { return platform::win32::Utf8ToWide(utf8); }
std::string Utf8(const std::wstring& wide) { return platform::win32::WideToUtf8(wide); }

std::string WindowText(HWND window) {
  DWORD_PTR length = 0;
  if (!SendMessageTimeoutW(window, WM_GETTEXTLENGTH, 0, 0, SMTO_ABORTIFHUNG, 5000, &length)) return {};
  // One more than the length, for the terminating zero that WM_GETTEXT writes; copied does not
  // count that zero.
  std::vector<wchar_t> buffer(length + 1, L'\0');
  DWORD_PTR copied = 0;
  SendMessageTimeoutW(window, WM_GETTEXT, buffer.size(), reinterpret_cast<LPARAM>(buffer.data()), SMTO_ABORTIFHUNG,
                      5000, &copied);
  return Utf8(std::wstring(buffer.data(), copied));
}

std::string ClassName(HWND window) {
  wchar_t name[256] = {};
  const int n = GetClassNameW(window, name, 256);
  return Utf8(std::wstring(name, n > 0 ? n : 0));
}

std::string AutomationName(HWND window) {
  // The property holds a global atom, not a pointer, so the name can be read from another process.
  const auto atom = static_cast<ATOM>(reinterpret_cast<ULONG_PTR>(GetPropW(window, ui::win32::kNameProperty)));
  if (atom == 0) return {};
  wchar_t name[256] = {};
  const UINT n = GlobalGetAtomNameW(atom, name, 256);
  return Utf8(std::wstring(name, n));
}

}  // namespace horalink::e2e
