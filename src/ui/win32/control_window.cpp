// The native side of one control: a child window of a system control class.
#include "ui/win32/control_window.h"

#include <commctrl.h>

#include "platform/win32/text_win32.h"
#include "ui/form.h"
#include "ui/win32/automation_identity.h"
#include "ui/win32/dpi.h"
#include "ui/win32/win32_backend.h"

namespace horalink::ui::win32 {
namespace {

// Private property: the control window object of a native window.
constexpr wchar_t kPeerProperty[] = L"HoralinkControlPeer";

// The limit of GetWindowTextW counts the terminating null, so a text of 5 characters needs a
// buffer of 6. The resize then cuts it to what was really copied, and to an empty string when
// nothing was.
std::string ReadWindowText(HWND window) {
  const int length = GetWindowTextLengthW(window);
  std::wstring text(static_cast<size_t>(length) + 1, L'\0');
  const int copied = GetWindowTextW(window, text.data(), length + 1);
  text.resize(static_cast<size_t>(copied > 0 ? copied : 0));
  return platform::win32::WideToUtf8(text);
}

}  // namespace

TControlWindow::TControlWindow(TWin32Backend& backend, TControl& control) : backend_(backend), control_(control) {}

TControlWindow::~TControlWindow() { Detach(); }

TControlWindow* TControlWindow::FromHandle(HWND window) {
  return window != nullptr ? static_cast<TControlWindow*>(GetPropW(window, kPeerProperty)) : nullptr;
}

bool TControlWindow::RouteCommand(WPARAM w_param, LPARAM l_param) {
  // For a menu or accelerator command l_param is 0; FromHandle then gives nullptr and the command
  // stays with the caller.
  TControlWindow* child = FromHandle(reinterpret_cast<HWND>(l_param));
  if (child == nullptr) return false;
  child->OnCommand(HIWORD(w_param));
  return true;
}

std::string TControlWindow::CurrentText() const { return ReadWindowText(handle_); }

// Uses the virtual WindowClass(), Style() and ReadDetails(), so it has to run from the concrete
// peer's constructor: during this base's constructor those overrides are not yet in place.
void TControlWindow::Create() {
  Attach(MakeWindow());
  ReadModel();
}

HWND TControlWindow::MakeWindow() const {
  // The window starts hidden, empty and without size; ReadModel fills it in and shows it last.
  return CreateWindowExW(ExStyle(), WindowClass(), L"", Style() | WS_CHILD | WS_CLIPSIBLINGS, 0, 0, 0, 0,
                         ParentHandle(), nullptr, backend_.Instance(), nullptr);
}

void TControlWindow::Attach(HWND window) {
  handle_ = window;
  // Keeps the bits that were asked for, not those the window reports, so that ApplyStyle compares
  // two results of the same functions.
  style_ = Style();
  ex_style_ = ExStyle();
  if (handle_ == nullptr) return;
  SetPropW(handle_, kPeerProperty, this);
  SetAutomationName(handle_, control_.Name());
  SetWindowSubclass(handle_, &TControlWindow::SubclassProc, 0, reinterpret_cast<DWORD_PTR>(this));
}

void TControlWindow::Detach() {
  if (handle_ == nullptr) return;
  HWND window = handle_;
  handle_ = nullptr;
  // The subclass goes before DestroyWindow, whose messages would otherwise still reach OnMessage,
  // even from the destructor, when the derived peer is already gone.
  RemoveWindowSubclass(window, &TControlWindow::SubclassProc, 0);
  RemovePropW(window, kPeerProperty);
  ClearAutomationName(window);
  DestroyWindow(window);
}

void TControlWindow::ReadModel() {
  if (handle_ == nullptr) return;
  SendMessageW(handle_, WM_SETFONT, reinterpret_cast<WPARAM>(Font()), FALSE);
  // An edit sends its change notification before SetWindowTextW returns, so raising the counter
  // just around the call covers it.
  ++setting_text_;
  SetWindowTextW(handle_, platform::win32::Utf8ToWide(ModelText()).c_str());
  --setting_text_;
  ReadDetails();
  TextOrFontApplied();
  ApplyPixelBounds();
  EnableWindow(handle_, control_.Enabled() ? TRUE : FALSE);
  ShowWindow(handle_, control_.Visible() ? SW_SHOWNA : SW_HIDE);
}

unsigned TControlWindow::Dpi() const { return WindowDpi(ParentHandle()); }

HWND TControlWindow::ParentHandle() const {
  TContainer& parent = control_.Parent();
  if (auto* parent_control = dynamic_cast<TControl*>(&parent)) {
    // The cast goes across from the parent's peer interface to the TControlWindow base of the same
    // object. The parent's peer has to exist before its children's windows are made.
    auto* window = dynamic_cast<TControlWindow*>(parent_control->Peer());
    return window != nullptr ? window->Handle() : nullptr;
  }
  IFormPeer* form = parent.ContainerForm().Peer();
  return form != nullptr ? reinterpret_cast<HWND>(form->NativeHandle()) : nullptr;
}

HFONT TControlWindow::Font() const { return backend_.Fonts().Get(control_.Font(), Dpi()); }

RECT TControlWindow::PixelBounds() const { return ScaleRect(control_.BoundsRect(), Dpi()); }

void TControlWindow::ApplyPixelBounds() {
  const RECT bounds = PixelBounds();
  SetWindowPos(handle_, nullptr, bounds.left, bounds.top, bounds.right - bounds.left, bounds.bottom - bounds.top,
               SWP_NOZORDER | SWP_NOACTIVATE);
}

void TControlWindow::DpiChanged() {
  SendMessageW(handle_, WM_SETFONT, reinterpret_cast<WPARAM>(Font()), FALSE);
  ReadDetails();
  TextOrFontApplied();
  ApplyPixelBounds();
  InvalidateRect(handle_, nullptr, TRUE);
}

void TControlWindow::ApplyVisible(bool visible) { ShowWindow(handle_, visible ? SW_SHOWNA : SW_HIDE); }

void TControlWindow::ApplyEnabled(bool enabled) { EnableWindow(handle_, enabled ? TRUE : FALSE); }

void TControlWindow::ApplyText(const std::string& text) {
  ++setting_text_;
  SetWindowTextW(handle_, platform::win32::Utf8ToWide(text).c_str());
  --setting_text_;
  TextOrFontApplied();
}

void TControlWindow::ApplyFocus() { ::SetFocus(handle_); }

// The argument is not used: PixelBounds() reads the model, so the model must hold the new bounds
// before this call. An override of PixelBounds() takes effect here too.
void TControlWindow::ApplyBounds(const TRect& /*bounds*/) { ApplyPixelBounds(); }

void TControlWindow::ApplyPlaceAfter(TControlWindow* previous) {
  // With no previous control, the window goes to the top of its siblings.
  HWND after = previous != nullptr ? previous->Handle() : HWND_TOP;
  SetWindowPos(handle_, after, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

void TControlWindow::ApplyStyle() {
  // A button whose Default() changed asks for other bits and is made again; a change of font alone
  // keeps its window.
  if (Style() == style_ && ExStyle() == ex_style_) {
    SendMessageW(handle_, WM_SETFONT, reinterpret_cast<WPARAM>(Font()), FALSE);
    ReadDetails();
    TextOrFontApplied();
    ApplyPixelBounds();
    InvalidateRect(handle_, nullptr, TRUE);
    return;
  }
  // Style bits that a control reads only when it is made: make it again, in
  // the same place among its siblings, with the model's whole state.
  HWND old = handle_;
  // Asked before Detach, since destroying the window takes the focus from it.
  const bool had_focus = GetFocus() == old;
  HWND fresh = MakeWindow();
  // The old window marks the place in the order, so the new one is put right behind it while it
  // still exists.
  SetWindowPos(fresh, old, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  // Detach clears handle_ and destroys the old window; only then does Attach take over the new
  // one, so the peer never owns two attached windows.
  Detach();
  Attach(fresh);
  ReadModel();
  if (had_focus) ::SetFocus(fresh);
}

LRESULT CALLBACK TControlWindow::SubclassProc(HWND window, UINT message, WPARAM w_param, LPARAM l_param,
                                              UINT_PTR /*id*/, DWORD_PTR reference) noexcept {
  auto* self = reinterpret_cast<TControlWindow*>(reference);
  // The model only learns of the focus here; the message still goes on to OnMessage and the
  // control's own handling.
  if (message == WM_SETFOCUS) self->control_.UserFocused();
  LRESULT result = 0;
  // The peer's own handling comes first and can keep a message from the system control; what
  // nobody takes ends in DefSubclassProc.
  if (self->OnMessage(message, w_param, l_param, result)) return result;
  // Notifications of the controls inside a group box come to the group box.
  if (message == WM_COMMAND && RouteCommand(w_param, l_param)) return 0;
  return DefSubclassProc(window, message, w_param, l_param);
}

}  // namespace horalink::ui::win32
