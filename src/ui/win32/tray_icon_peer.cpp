// The peer of a TTrayIcon.
#include "ui/win32/tray_icon_peer.h"

#include <cwchar>

#include "platform/win32/text_win32.h"
#include "ui/win32/automation_identity.h"
#include "ui/win32/automation_name.h"
#include "ui/win32/dpi.h"
#include "ui/win32/win32_backend.h"

namespace horalink::ui::win32 {
namespace {

// Keeps one notification area icon in step with its model through a hidden window. The setters
// store or send what changed, and added_ tells whether the shell has the icon: while it is false,
// changes are not sent, and Add later supplies the stored picture and the current tip. Mouse
// messages come back to HandleMessage, which passes double clicks and right clicks to the model.
// When Explorer restarts, the same Add puts the icon back.
template <size_t N>
void CopyText(wchar_t (&target)[N], const std::wstring& text) {
  wcsncpy(target, text.c_str(), N - 1);
  // wcsncpy writes no terminator when the text fills the count, so the last element is set here; a
  // longer text is cut to N - 1 characters.
  target[N - 1] = L'\0';
}

DWORD BalloonIcon(TBalloonFlags flags) {
  switch (flags) {
    case TBalloonFlags::Info:
      return NIIF_INFO;
    case TBalloonFlags::Warning:
      return NIIF_WARNING;
    case TBalloonFlags::Error:
      return NIIF_ERROR;
    case TBalloonFlags::None:
      break;
  }
  return NIIF_NONE;
}

}  // namespace

TTrayIconPeer::TTrayIconPeer(TWin32Backend& backend, TTrayIcon& icon) : backend_(backend), icon_(icon) {
  // The system gives the same number to every program that registers this name, so it is known
  // only at run time; 0 means the registration failed.
  taskbar_created_ = RegisterWindowMessageW(L"TaskbarCreated");
  // A hidden top-level window: it receives the broadcast TaskbarCreated.
  window_ = CreateWindowExW(WS_EX_TOOLWINDOW, kTrayWindowClass, L"", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr,
                            backend_.Instance(), CreationParameter());
  // The model is still being made: its picture and visibility come through
  // the setters, its tip is read when the icon is added.
  if (window_ != nullptr) SetAutomationName(window_, icon_.Name());
  backend_.AddTrayIcon(*this);
}

TTrayIconPeer::~TTrayIconPeer() {
  // Leaving the backend's list first keeps a title change from reaching this peer. The icon is
  // deleted while its window still exists, and Unbind comes before DestroyWindow so that the last
  // messages do not call into an object being destroyed.
  backend_.RemoveTrayIcon(*this);
  Remove();
  if (window_ == nullptr) return;
  Unbind(window_);
  ClearAutomationName(window_);
  RemovePropW(window_, kSyncProperty);
  DestroyWindow(window_);
}

NOTIFYICONDATAW TTrayIconPeer::IconData(UINT flags) const {
  NOTIFYICONDATAW data{};
  data.cbSize = sizeof(data);
  // The shell identifies an icon by window and id together, so adding, changing and deleting must
  // use the same pair.
  data.hWnd = window_;
  data.uID = kTrayIconId;
  data.uFlags = flags;
  return data;
}

void TTrayIconPeer::Add() {
  NOTIFYICONDATAW data = IconData(NIF_MESSAGE | NIF_ICON | NIF_TIP);
  data.uCallbackMessage = kTrayCallbackMessage;
  data.hIcon = picture_;
  CopyText(data.szTip, platform::win32::Utf8ToWide(icon_.ShownHint()));
  // After a TaskbarCreated that did not empty the notification area, the
  // icon is still there: it is then updated instead.
  added_ = Shell_NotifyIconW(NIM_ADD, &data) != FALSE || Shell_NotifyIconW(NIM_MODIFY, &data) != FALSE;
}

void TTrayIconPeer::Remove() {
  if (!added_) return;
  NOTIFYICONDATAW data = IconData(0);
  Shell_NotifyIconW(NIM_DELETE, &data);
  added_ = false;
}

void TTrayIconPeer::SetVisible(bool visible) {
  if (visible && !added_) Add();
  if (!visible) Remove();
}

void TTrayIconPeer::SetIcon(const TIcon& icon) {
  // Kept even while the icon is hidden, because Add takes the picture from here.
  picture_ = backend_.Icons().Get(icon.ResourceName, GetSystemMetrics(SM_CXSMICON));
  if (!added_) return;
  NOTIFYICONDATAW data = IconData(NIF_ICON);
  data.hIcon = picture_;
  Shell_NotifyIconW(NIM_MODIFY, &data);
}

void TTrayIconPeer::TipChanged() {
  if (!added_) return;  // Add reads it
  NOTIFYICONDATAW data = IconData(NIF_TIP);
  CopyText(data.szTip, platform::win32::Utf8ToWide(icon_.ShownHint()));
  Shell_NotifyIconW(NIM_MODIFY, &data);
}

void TTrayIconPeer::ShowBalloon(const std::string& title, const std::string& text, TBalloonFlags flags,
                                uint32_t timeout_ms) {
  if (!added_) return;
  NOTIFYICONDATAW data = IconData(NIF_INFO);
  CopyText(data.szInfoTitle, platform::win32::Utf8ToWide(title));
  CopyText(data.szInfo, platform::win32::Utf8ToWide(text));
  data.dwInfoFlags = BalloonIcon(flags);
  data.uTimeout = timeout_ms;
  Shell_NotifyIconW(NIM_MODIFY, &data);
}

LRESULT TTrayIconPeer::HandleMessage(UINT message, WPARAM w_param, LPARAM l_param) {
  if (message == kTrayCallbackMessage) {
    // No NIM_SETVERSION is sent, so l_param is the plain mouse message.
    switch (static_cast<UINT>(l_param)) {
      case WM_LBUTTONDBLCLK:
        icon_.UserDoubleClick();
        break;
      case WM_RBUTTONUP: {
        POINT at{};
        GetCursorPos(&at);
        const unsigned dpi = SystemDpi();
        icon_.UserRightButtonUp(TPoint{Unscale(at.x, dpi), Unscale(at.y, dpi)});
        break;
      }
      default:
        break;  // a single left click does nothing
    }
    return 0;
  }
  // After a failed registration the number is 0, which equals WM_NULL; the second test keeps such
  // messages out.
  if (message == taskbar_created_ && taskbar_created_ != 0) {
    // Explorer started again with an empty notification area.
    if (added_) {
      // The shell has forgotten the icon, so the flag is cleared until Add reports the new result.
      added_ = false;
      Add();
    }
    return 0;
  }
  if (message == kSyncMessage) {
    SetPropW(window_, kSyncProperty, reinterpret_cast<HANDLE>(w_param));
    return 0;
  }
  return DefWindowProcW(window_, message, w_param, l_param);
}

}  // namespace horalink::ui::win32
