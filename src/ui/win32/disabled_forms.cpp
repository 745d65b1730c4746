// The program's shown forms disabled while a message box is open.
#include "ui/win32/disabled_forms.h"

#include "ui/win32/form_peer.h"

namespace horalink::ui::win32 {
namespace {

struct TFormSearch {
  HWND Owner;
  std::vector<HWND>& Disabled;
};

BOOL CALLBACK DisableForm(HWND window, LPARAM context) {
  auto& search = *reinterpret_cast<TFormSearch*>(context);
  if (window == search.Owner || TFormPeer::FromHandle(window) == nullptr) return TRUE;
  if (!IsWindowVisible(window) || !IsWindowEnabled(window)) return TRUE;
  EnableWindow(window, FALSE);
  search.Disabled.push_back(window);
  return TRUE;
}

}  // namespace

TDisabledForms::TDisabledForms(HWND owner) {
  TFormSearch search{owner, disabled_};
  EnumThreadWindows(GetCurrentThreadId(), DisableForm, reinterpret_cast<LPARAM>(&search));
}

TDisabledForms::~TDisabledForms() {
  for (HWND window : disabled_) {
    // A form released while the box was open took its window with it.
    const TFormPeer* peer = IsWindow(window) ? TFormPeer::FromHandle(window) : nullptr;
    if (peer != nullptr && peer->Form().Enabled()) EnableWindow(window, TRUE);
  }
}

}  // namespace horalink::ui::win32
