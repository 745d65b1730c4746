// One window procedure for the windows of the backend's own classes.
#include "ui/win32/message_target.h"

namespace horalink::ui::win32 {

// Routes a window's messages to the object given at its creation. WM_NCCREATE stores that object
// on the window and binds it before handling, so it already knows its handle.
LRESULT CALLBACK TMessageTarget::WindowProc(HWND window, UINT message, WPARAM w_param, LPARAM l_param) noexcept {
  if (message == WM_NCCREATE) {
    auto* target = static_cast<TMessageTarget*>(reinterpret_cast<CREATESTRUCTW*>(l_param)->lpCreateParams);
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(target));
    target->Bind(window);
  }
  auto* target = reinterpret_cast<TMessageTarget*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  // Messages before WM_NCCREATE or after Unbind find no object and get the default handling.
  if (target == nullptr) return DefWindowProcW(window, message, w_param, l_param);
  return target->HandleMessage(message, w_param, l_param);
}

void TMessageTarget::Unbind(HWND window) { SetWindowLongPtrW(window, GWLP_USERDATA, 0); }

}  // namespace horalink::ui::win32
