// Puts a component's name on its native window for test drivers.
#include "ui/win32/automation_identity.h"

#include "platform/win32/text_win32.h"
#include "ui/win32/automation_name.h"

namespace horalink::ui::win32 {

// Global atoms are counted and outlive the process, so an old name is released before a new one is
// stored; an empty name only clears.
void SetAutomationName(HWND window, const std::string& name) {
  ClearAutomationName(window);
  if (name.empty()) return;
  const ATOM atom = GlobalAddAtomW(platform::win32::Utf8ToWide(name).c_str());
  if (atom != 0) SetPropW(window, kNameProperty, reinterpret_cast<HANDLE>(static_cast<ULONG_PTR>(atom)));
}

void ClearAutomationName(HWND window) {
  // Without the property this yields atom 0, so clearing twice does nothing.
  const auto atom = static_cast<ATOM>(reinterpret_cast<ULONG_PTR>(RemovePropW(window, kNameProperty)));
  if (atom != 0) GlobalDeleteAtom(atom);
}

}  // namespace horalink::ui::win32
