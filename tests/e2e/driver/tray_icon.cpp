// The tray icon of the program under test.
#include "driver/tray_icon.h"

#include <stdexcept>

#include "driver/text.h"
#include "ui/win32/automation_name.h"

namespace horalink::e2e {
namespace {

struct TraySearch {
  std::string name;
  DWORD process_id = 0;
  HWND found = nullptr;
};

BOOL CALLBACK MatchTray(HWND window, LPARAM context) {
  auto& search = *reinterpret_cast<TraySearch*>(context);
  if (Wide(ClassName(window)) != ui::win32::kTrayWindowClass) return TRUE;
  if (search.process_id != 0) {
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    if (owner != search.process_id) return TRUE;
  }
  if (AutomationName(window) != search.name) return TRUE;
  search.found = window;
  return FALSE;
}

struct BalloonSearch {
  HWND found = nullptr;
};

BOOL CALLBACK MatchBalloon(HWND window, LPARAM context) {
  constexpr LONG kBalloonStyle = 0x40;  // TTS_BALLOON
  if (!IsWindowVisible(window) || ClassName(window) != "tooltips_class32") return TRUE;
  if ((GetWindowLongW(window, GWL_STYLE) & kBalloonStyle) == 0) return TRUE;
  reinterpret_cast<BalloonSearch*>(context)->found = window;
  return FALSE;
}

}  // namespace

RECT TTrayIcon::NotificationArea() {
  RECT rect{};
  HWND taskbar = FindWindowW(L"Shell_TrayWnd", nullptr);
  if (taskbar != nullptr && IsWindowVisible(taskbar)) GetWindowRect(taskbar, &rect);
  return rect;
}

RECT TTrayIcon::WaitForBalloon(int timeout_ms) {
  BalloonSearch search;
  WaitUntil([&] {
    EnumWindows(MatchBalloon, reinterpret_cast<LPARAM>(&search));
    return search.found != nullptr;
  }, timeout_ms);
  if (search.found == nullptr) throw std::runtime_error("no balloon showed");
  RECT rect{};
  GetWindowRect(search.found, &rect);
  return rect;
}

TTrayIcon TTrayIcon::Find(const std::string& name, DWORD process_id, int timeout_ms) {
  TraySearch search{name, process_id, nullptr};
  WaitUntil([&] {
    EnumWindows(MatchTray, reinterpret_cast<LPARAM>(&search));
    return search.found != nullptr;
  }, timeout_ms);
  if (search.found == nullptr) throw std::runtime_error("no tray icon named " + name);
  return TTrayIcon(search.found);
}

void TTrayIcon::Post(UINT mouse_message) const {
  PostMessageW(window_, ui::win32::kTrayCallbackMessage, ui::win32::kTrayIconId, mouse_message);
}

void TTrayIcon::Click() const {
  Post(WM_LBUTTONDOWN);
  Post(WM_LBUTTONUP);
  SyncWith(window_);
}

void TTrayIcon::DoubleClick() const {
  Post(WM_LBUTTONDOWN);
  Post(WM_LBUTTONUP);
  Post(WM_LBUTTONDBLCLK);
  Post(WM_LBUTTONUP);
  SyncWith(window_);
}

TPopupMenu TTrayIcon::RightClick() const {
  DWORD process = 0;
  GetWindowThreadProcessId(window_, &process);
  Post(WM_RBUTTONDOWN);
  Post(WM_RBUTTONUP);
  return TPopupMenu::WaitOpen(process);
}

}  // namespace horalink::e2e
