// The tray icon of the program under test.
#include "driver/tray_icon.h"

#include <stdexcept>

#include "driver/text.h"
#include "driver/window_search.h"
#include "ui/win32/automation_name.h"

namespace horalink::e2e {
namespace {

// The balloon is a visible tooltip window with the balloon style.
bool IsBalloon(HWND window) {
  constexpr LONG kBalloonStyle = 0x40;  // TTS_BALLOON
  return IsWindowVisible(window) && ClassName(window) == "tooltips_class32" &&
         (GetWindowLongW(window, GWL_STYLE) & kBalloonStyle) != 0;
}

}  // namespace

RECT TTrayIcon::NotificationArea() {
  RECT rect{};
  HWND taskbar = FindWindowW(L"Shell_TrayWnd", nullptr);
  if (taskbar != nullptr && IsWindowVisible(taskbar)) GetWindowRect(taskbar, &rect);
  return rect;
}

RECT TTrayIcon::WaitForBalloon(int timeout_ms) {
  HWND found = nullptr;
  // The lambda keeps the window it found, so a timeout shows as found still being null.
  WaitUntil([&] { return (found = FindTopLevelWindow(IsBalloon)) != nullptr; }, timeout_ms);
  if (found == nullptr) throw std::runtime_error("no balloon showed");
  RECT rect{};
  GetWindowRect(found, &rect);
  return rect;
}

TTrayIcon TTrayIcon::Find(const std::string& name, DWORD process_id, int timeout_ms) {
  HWND found = nullptr;
  WaitUntil([&] {
    // Class, process and name must all match, and the search runs anew at each poll because the
    // window may not exist yet.
    found = FindTopLevelWindow([&](HWND window) {
      return Wide(ClassName(window)) == ui::win32::kTrayWindowClass && OwnedBy(window, process_id) &&
             AutomationName(window) == name;
    });
    return found != nullptr;
  }, timeout_ms);
  if (found == nullptr) throw std::runtime_error("no tray icon named " + name);
  return TTrayIcon(found);
}

void TTrayIcon::Post(UINT mouse_message) const {
  // Laid out as the shell's own callback: the icon's id in wParam, the mouse message in lParam.
  PostMessageW(window_, ui::win32::kTrayCallbackMessage, ui::win32::kTrayIconId, mouse_message);
}

void TTrayIcon::Click() const {
  Post(WM_LBUTTONDOWN);
  Post(WM_LBUTTONUP);
  // Returns after the program has handled both messages, so a test can check the effect straight
  // away.
  SyncWith(window_);
}

void TTrayIcon::DoubleClick() const {
  Post(WM_LBUTTONDOWN);
  Post(WM_LBUTTONUP);
  // The second press comes as WM_LBUTTONDBLCLK in place of another WM_LBUTTONDOWN, as Windows
  // reports a double click.
  Post(WM_LBUTTONDBLCLK);
  Post(WM_LBUTTONUP);
  SyncWith(window_);
}

TPopupMenu TTrayIcon::RightClick() const {
  DWORD process = 0;
  GetWindowThreadProcessId(window_, &process);
  Post(WM_RBUTTONDOWN);
  Post(WM_RBUTTONUP);
  // Waits for the menu itself instead of calling SyncWith, looking for it in the process that owns
  // the callback window.
  return TPopupMenu::WaitOpen(process);
}

}  // namespace horalink::e2e
