// The peer of a TForm.
#include "ui/win32/form_peer.h"

#include "platform/win32/text_win32.h"
#include "ui/application.h"
#include "ui/control.h"
#include "ui/win32/automation_identity.h"
#include "ui/win32/automation_name.h"
#include "ui/win32/control_window.h"
#include "ui/win32/dpi.h"
#include "ui/win32/win32_backend.h"

namespace horalink::ui::win32 {

// Makes a form's top-level window from the model and keeps the two in step. The setters push model
// changes to the window, and geometry is worked out afresh from the model each time. In the other
// direction HandleMessage turns window messages into calls on the form, which may call back, as
// DefaultSysCommand does for a system command in progress. The constructor creates the window
// hidden, and the destructor cuts its ties to the peer before destroying it.
TFormPeer::TFormPeer(TWin32Backend& backend, TForm& form) : backend_(backend), form_(form) {
  // WM_NCCREATE stores this peer on the window and sets handle_.
  CreateWindowExW(ExStyle(), backend_.FormWindowClass(form_).c_str(),
                  platform::win32::Utf8ToWide(form_.Caption()).c_str(), Style(), 0, 0, 0, 0,
                  backend_.ApplicationWindow(), nullptr, backend_.Instance(), CreationParameter());
  // Without a window the peer stays empty, and the destructor then has nothing to undo.
  if (handle_ == nullptr) return;
  SetPropW(handle_, kFormPeerProperty, this);
  SetAutomationName(handle_, form_.Name());
  // Style() never holds WS_DISABLED, so a disabled form is disabled after creation.
  if (!form_.Enabled()) EnableWindow(handle_, FALSE);
  ApplyGeometry();
  for (const TSystemMenuItem& item : form_.SystemMenuItems()) AppendSystemMenuItem(item.Kind, item.Id, item.Text);
}

TFormPeer::~TFormPeer() {
  if (handle_ == nullptr) return;
  HWND window = handle_;
  handle_ = nullptr;
  // DestroyWindow sends messages while it runs. Once unbound, the window gives them to the default
  // procedure instead of this half-destroyed peer.
  Unbind(window);
  RemovePropW(window, kFormPeerProperty);
  ClearAutomationName(window);
  RemovePropW(window, kSyncProperty);
  DestroyWindow(window);
}

TFormPeer* TFormPeer::FromHandle(HWND window) {
  if (window == nullptr) return nullptr;
  // A form's window carries its peer as a property, whatever its class name.
  return static_cast<TFormPeer*>(GetPropW(window, kFormPeerProperty));
}

DWORD TFormPeer::Style() const {
  const TBorderIcons& icons = form_.BorderIcons();
  DWORD style = WS_CAPTION | WS_CLIPCHILDREN;
  if (icons.SystemMenu) style |= WS_SYSMENU;
  // A dialog frame has no minimise or maximise box.
  if (form_.BorderStyle() == TFormBorderStyle::Single) {
    if (icons.Minimize) style |= WS_MINIMIZEBOX;
    if (icons.Maximize) style |= WS_MAXIMIZEBOX;
  }
  return style;
}

DWORD TFormPeer::ExStyle() const {
  // A window with an owner gets no taskbar button by itself; WS_EX_APPWINDOW gives it one.
  // WS_EX_CONTROLPARENT lets keyboard navigation go into child windows.
  DWORD style = WS_EX_APPWINDOW | WS_EX_CONTROLPARENT;
  if (form_.BorderStyle() == TFormBorderStyle::Dialog) style |= WS_EX_DLGMODALFRAME;
  return style;
}

void TFormPeer::ApplyGeometry() {
  const unsigned dpi = WindowDpi(handle_);
  // The styles are read from the window itself, so the frame is measured for what it has now. A
  // client area of 400 by 300 at 144 DPI becomes 600 by 450 before the frame is added.
  const auto style = static_cast<DWORD>(GetWindowLongPtrW(handle_, GWL_STYLE));
  const auto ex_style = static_cast<DWORD>(GetWindowLongPtrW(handle_, GWL_EXSTYLE));
  const RECT outer =
      OuterRect(style, ex_style, Scale(form_.ClientWidth(), dpi), Scale(form_.ClientHeight(), dpi), dpi);
  SetWindowPos(handle_, nullptr, Scale(form_.Left(), dpi), Scale(form_.Top(), dpi), outer.right, outer.bottom,
               SWP_NOZORDER | SWP_NOACTIVATE);
}

void TFormPeer::SetVisible(bool visible) { ShowWindow(handle_, visible ? SW_SHOW : SW_HIDE); }

void TFormPeer::SetEnabled(bool enabled) { EnableWindow(handle_, enabled ? TRUE : FALSE); }

void TFormPeer::SetText(const std::string& text) {
  SetWindowTextW(handle_, platform::win32::Utf8ToWide(text).c_str());
}

void TFormPeer::SetFocus() { ::SetFocus(handle_); }

void TFormPeer::StyleChanged() {
  // Visible and disabled are states of the window that Style() does not know; without them a shown
  // form would lose its visible bit.
  const auto kept = static_cast<DWORD>(GetWindowLongPtrW(handle_, GWL_STYLE)) & (WS_VISIBLE | WS_DISABLED);
  SetWindowLongPtrW(handle_, GWL_STYLE, static_cast<LONG_PTR>(Style() | kept));
  SetWindowLongPtrW(handle_, GWL_EXSTYLE, static_cast<LONG_PTR>(ExStyle()));
  // Windows caches the frame, and SWP_FRAMECHANGED makes it take up the new styles.
  SetWindowPos(handle_, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
  // The new frame may differ in thickness, so the outer size is worked out again to keep the
  // client size.
  ApplyGeometry();
}

// The argument is not used: the form must already hold the new position when this is called.
// SetClientSize relies on the same order.
void TFormPeer::SetPosition(const TPoint& /*position*/) { ApplyGeometry(); }

void TFormPeer::SetClientSize(const TSize& /*size*/) { ApplyGeometry(); }

TSize TFormPeer::OuterSize() {
  RECT rect{};
  GetWindowRect(handle_, &rect);
  const unsigned dpi = WindowDpi(handle_);
  return TSize{Unscale(rect.right - rect.left, dpi), Unscale(rect.bottom - rect.top, dpi)};
}

void TFormPeer::AppendSystemMenuItem(TSystemMenuItemKind kind, uint32_t id, const std::string& text) {
  // FALSE asks for the window's own copy of the system menu, which can be changed without touching
  // other windows.
  HMENU menu = GetSystemMenu(handle_, FALSE);
  if (kind == TSystemMenuItemKind::Separator) {
    AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
  } else {
    AppendMenuW(menu, MF_STRING, id, platform::win32::Utf8ToWide(text).c_str());
  }
}

void TFormPeer::DefaultSysCommand(uint32_t command) {
  // The message's lParam, such as the mouse position, belongs to the command being handled;
  // another command gets zero.
  const LPARAM l_param = command == current_command_ ? current_command_l_param_ : 0;
  DefWindowProcW(handle_, WM_SYSCOMMAND, command, l_param);
}

void TFormPeer::BringToFront() {
  // A minimised window would stay minimised when activated, so it is restored first.
  if (IsIconic(handle_)) ShowWindow(handle_, SW_RESTORE);
  SetForegroundWindow(handle_);
  BringWindowToTop(handle_);
}

void TFormPeer::FocusActiveControl() {
  TControl* control = form_.ActiveControl();
  // A remembered control that cannot take input now gives way to the first in tab order; with no
  // such control the focus is left alone.
  if (control == nullptr || !control->AcceptsInput()) {
    const std::vector<TControl*> sequence = form_.TabSequence();
    control = sequence.empty() ? nullptr : sequence.front();
  }
  if (control != nullptr && control->Peer() != nullptr) {
    control->SetFocus();
  }
}

void TFormPeer::ApplyDpiToControls() {
  for (TControl* control : form_.AllControls()) {
    // The cast gives null for a control without a peer, so those are skipped.
    if (auto* window = dynamic_cast<TControlWindow*>(control->Peer())) window->DpiChanged();
  }
}

LRESULT TFormPeer::HandleMessage(UINT message, WPARAM w_param, LPARAM l_param) {
  switch (message) {
    case WM_CLOSE:
      // The model decides: hide, free, or keep the window.
      form_.UserClose();
      return 0;
    case WM_SYSCOMMAND: {
      // The handler may run a nested message loop in which another system command arrives. Saving
      // the outer values lets DefaultSysCommand still find the right lParam after the inner one
      // ends.
      const WPARAM outer_command = current_command_;
      const LPARAM outer_l_param = current_command_l_param_;
      current_command_ = w_param;
      current_command_l_param_ = l_param;
      form_.UserSysCommand(static_cast<uint32_t>(w_param));
      current_command_ = outer_command;
      current_command_l_param_ = outer_l_param;
      return 0;
    }
    case WM_COMMAND:
      // The lParam is the control's window; it is zero for menu commands, which go to the default
      // handling.
      if (l_param != 0 && TControlWindow::RouteCommand(w_param, l_param)) return 0;
      break;
    case WM_ACTIVATE:
      // A nonzero high word means the window is minimised, so no control is focused. Returning
      // here keeps the default handling from giving the focus to the form itself.
      if (LOWORD(w_param) != WA_INACTIVE && !HIWORD(w_param)) {
        FocusActiveControl();
        return 0;
      }
      break;
    case WM_SETFOCUS:
      FocusActiveControl();
      return 0;
    case WM_DPICHANGED: {
      const auto* suggested = reinterpret_cast<const RECT*>(l_param);
      SetWindowPos(handle_, nullptr, suggested->left, suggested->top, suggested->right - suggested->left,
                   suggested->bottom - suggested->top, SWP_NOZORDER | SWP_NOACTIVATE);
      // The suggested size is replaced by one computed from the model, so rounding does not build
      // up over repeated changes. The controls follow once the form has its new size.
      ApplyGeometry();
      ApplyDpiToControls();
      return 0;
    }
    case WM_QUERYENDSESSION:
      // The program never holds up the end of the session, nor an
      // installer's request to close it (ENDSESSION_CLOSEAPP).
      return TRUE;
    case WM_ENDSESSION:
      // Sent to every top-level window, this form's too (an installer's
      // Restart Manager finds a program by its windows). An installer's
      // request (ENDSESSION_CLOSEAPP) leaves the process running: the
      // program ends as by its exit command, once this message is answered
      // (the posted message wakes the loop). At the real end of the session
      // the forms go at once. This peer may be gone afterwards.
      if (w_param == FALSE) return 0;
      // The lParam can combine several flags, so the bit is tested rather than the whole value.
      if ((static_cast<DWORD>(l_param) & ENDSESSION_CLOSEAPP) != 0) {
        form_.Application().Terminate();
        PostMessageW(handle_, WM_NULL, 0, 0);
      } else {
        form_.Application().UserEndSession();
      }
      return 0;
    case WM_POWERBROADCAST:
      // Windows sends this event at every resume, also when no user is present.
      if (w_param == PBT_APMRESUMEAUTOMATIC) form_.UserPowerResume();
      return TRUE;
    case kSyncMessage:
      // The value stays on the window until the next such message replaces it or the destructor
      // removes it.
      SetPropW(handle_, kSyncProperty, reinterpret_cast<HANDLE>(w_param));
      return 0;
    default:
      break;
  }
  return DefWindowProcW(handle_, message, w_param, l_param);
}

}  // namespace horalink::ui::win32
