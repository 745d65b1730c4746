// The keys a form handles itself before a control sees them.
#include "ui/win32/dialog_keys.h"

#include "ui/form.h"
#include "ui/win32/form_peer.h"

namespace horalink::ui::win32 {
namespace {

// A multi-line edit takes Enter as a new line.
bool WantsEnter(HWND window) {
  wchar_t name[16] = {};
  GetClassNameW(window, name, 16);
  if (lstrcmpiW(name, L"Edit") != 0) return false;
  const auto style = static_cast<DWORD>(GetWindowLongPtrW(window, GWL_STYLE));
  return (style & ES_MULTILINE) != 0 && (style & ES_WANTRETURN) != 0;
}

}  // namespace

bool HandleDialogKey(const MSG& message) {
  if (message.message != WM_KEYDOWN && message.message != WM_SYSCHAR) return false;
  TFormPeer* peer = TFormPeer::FromHandle(GetAncestor(message.hwnd, GA_ROOT));
  if (peer == nullptr) return false;
  TForm& form = peer->Form();
  if (message.message == WM_SYSCHAR) {
    // Alt+Space opens the system menu, as usual.
    if (message.wParam == L' ') return false;
    form.UserAccessKey(static_cast<char32_t>(message.wParam));
    return true;
  }
  switch (message.wParam) {
    case VK_RETURN:
      if (WantsEnter(message.hwnd)) return false;
      form.UserEnter();
      return true;
    case VK_ESCAPE:
      form.UserEscape();
      return true;
    case VK_TAB:
      if (GetKeyState(VK_CONTROL) < 0) return false;
      form.UserTab(GetKeyState(VK_SHIFT) < 0);
      return true;
    default:
      return false;
  }
}

}  // namespace horalink::ui::win32
