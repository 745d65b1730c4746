// A window of the program under test, seen and driven from outside.
#include "driver/window.h"

#include <stdexcept>
#include <vector>

#include "driver/input_burst.h"
#include "driver/text.h"
#include "driver/window_search.h"
#include "ui/win32/automation_name.h"

namespace horalink::e2e {
namespace {

struct ChildSearch {
  std::string name;
  HWND found = nullptr;
};

BOOL CALLBACK MatchChild(HWND window, LPARAM context) {
  auto& search = *reinterpret_cast<ChildSearch*>(context);
  if (AutomationName(window) != search.name) return TRUE;
  search.found = window;
  return FALSE;
}

// A mouse position in the middle of the window's client area.
LPARAM ClientMiddle(HWND window) {
  RECT client{};
  GetClientRect(window, &client);
  return MAKELPARAM(client.right / 2, client.bottom / 2);
}

// Whether the user can reach the window: it and every parent visible and enabled.
bool Reachable(HWND window) {
  if (!IsWindowVisible(window)) return false;
  for (HWND w = window; w != nullptr; w = GetAncestor(w, GA_PARENT)) {
    if (w == GetDesktopWindow()) break;
    if (!IsWindowEnabled(w)) return false;
  }
  return true;
}

}  // namespace

TWindow TWindow::FindTopLevel(const std::string& caption, DWORD process_id, int timeout_ms) {
  const std::wstring wanted = Wide(caption);
  HWND found = nullptr;
  WaitUntil([&] {
    found = FindTopLevelWindow([&](HWND window) {
      return IsWindowVisible(window) && OwnedBy(window, process_id) && Wide(WindowText(window)) == wanted;
    });
    return found != nullptr;
  }, timeout_ms);
  if (found == nullptr) throw std::runtime_error("no window with the caption \"" + caption + "\"");
  return TWindow(found);
}

DWORD TWindow::ProcessId() const {
  DWORD process = 0;
  GetWindowThreadProcessId(handle_, &process);
  return process;
}

TWindow TWindow::Control(const std::string& name, int timeout_ms) const {
  ChildSearch search{name, nullptr};
  WaitUntil([&] {
    EnumChildWindows(handle_, MatchChild, reinterpret_cast<LPARAM>(&search));
    return search.found != nullptr;
  }, timeout_ms);
  if (search.found == nullptr) throw std::runtime_error("no control named " + name + " in \"" + Text() + "\"");
  return TWindow(search.found);
}

std::string TWindow::Name() const { return AutomationName(handle_); }
std::string TWindow::ClassName() const { return e2e::ClassName(handle_); }
std::string TWindow::Text() const { return WindowText(handle_); }

bool TWindow::Checked() const {
  DWORD_PTR state = 0;
  SendMessageTimeoutW(handle_, BM_GETCHECK, 0, 0, SMTO_ABORTIFHUNG, 5000, &state);
  return state == BST_CHECKED;
}

bool TWindow::Enabled() const { return IsWindowEnabled(handle_) != FALSE; }
bool TWindow::Visible() const { return IsWindowVisible(handle_) != FALSE; }

RECT TWindow::BoundsInParent() const {
  RECT rect = ScreenRect();
  HWND parent = GetAncestor(handle_, GA_PARENT);
  if (parent != nullptr && parent != GetDesktopWindow()) {
    MapWindowPoints(HWND_DESKTOP, parent, reinterpret_cast<POINT*>(&rect), 2);
  }
  return rect;
}

RECT TWindow::ScreenRect() const {
  RECT rect{};
  GetWindowRect(handle_, &rect);
  return rect;
}

unsigned TWindow::Dpi() const {
  using GetDpiForWindowFunction = UINT(WINAPI*)(HWND);
  const auto get_dpi = reinterpret_cast<GetDpiForWindowFunction>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"user32.dll"), "GetDpiForWindow")));
  if (get_dpi != nullptr) return get_dpi(handle_);
  HDC screen = GetDC(nullptr);
  const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
  ReleaseDC(nullptr, screen);
  return static_cast<unsigned>(dpi);
}

bool TWindow::Click() const {
  if (!Reachable(handle_)) return false;
  const LPARAM at = ClientMiddle(handle_);
  // As one run: a mouse move read between the two (a window appearing
  // under the pointer makes one) would release a pressed button outside it.
  PostInputBurst({{handle_, WM_LBUTTONDOWN, MK_LBUTTON, at}, {handle_, WM_LBUTTONUP, 0, at}});
  Sync();
  return true;
}

void TWindow::MouseClick() const {
  const RECT rect = ScreenRect();
  // Each event carries the point, in the 0..65535 scale of the screen (the
  // pixel's middle, so that rounding comes back to it): a pointer position
  // set apart (SetCursorPos) may still be overtaken under Wine by the window
  // system's late report of an earlier move.
  const auto scaled = [](LONG pixel, int screen_size) {
    return static_cast<LONG>((pixel * 2 + 1) * 32768LL / screen_size);
  };
  const LONG x = scaled((rect.left + rect.right) / 2, GetSystemMetrics(SM_CXSCREEN));
  const LONG y = scaled((rect.top + rect.bottom) / 2, GetSystemMetrics(SM_CYSCREEN));
  INPUT press[2] = {};
  for (INPUT& input : press) {
    input.type = INPUT_MOUSE;
    input.mi.dx = x;
    input.mi.dy = y;
  }
  press[0].mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE | MOUSEEVENTF_LEFTDOWN;
  press[1].mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE | MOUSEEVENTF_LEFTUP;
  if (SendInput(2, press, sizeof(INPUT)) != 2) throw std::runtime_error("the mouse click was not sent");
}

bool TWindow::Type(const std::string& text) const {
  if (!Reachable(handle_)) return false;
  for (wchar_t unit : Wide(text)) {
    PostMessageW(handle_, WM_CHAR, unit, 1);
  }
  Sync();
  return true;
}

HWND TWindow::FocusTarget() const {
  GUITHREADINFO info{};
  info.cbSize = sizeof(info);
  const DWORD thread = GetWindowThreadProcessId(handle_, nullptr);
  if (GetGUIThreadInfo(thread, &info) && info.hwndFocus != nullptr) return info.hwndFocus;
  return handle_;
}

void TWindow::PressKey(WPARAM virtual_key, UINT scan_code) const {
  HWND target = FocusTarget();
  const LPARAM down = 1 | (static_cast<LPARAM>(scan_code) << 16);
  const LPARAM up = down | (1L << 30) | (1L << 31);
  PostMessageW(target, WM_KEYDOWN, virtual_key, down);
  PostMessageW(target, WM_KEYUP, virtual_key, up);
  Sync();
}

void TWindow::PressEnter() const { PressKey(VK_RETURN, 0x1C); }
void TWindow::PressEscape() const { PressKey(VK_ESCAPE, 0x01); }

void TWindow::PressAlt(char32_t letter) const {
  HWND target = FocusTarget();
  // Bit 29: the Alt key is down, as in the WM_SYSCHAR that Alt+letter makes.
  const LPARAM with_alt = 1 | (1L << 29);
  std::wstring units;
  if (letter > 0xFFFF) {
    const char32_t v = letter - 0x10000;
    units = {static_cast<wchar_t>(0xD800 + (v >> 10)), static_cast<wchar_t>(0xDC00 + (v & 0x3FF))};
  } else {
    units = {static_cast<wchar_t>(letter)};
  }
  for (wchar_t unit : units) PostMessageW(target, WM_SYSCHAR, unit, with_alt);
  Sync();
}

void TWindow::ChooseSystemCommand(unsigned command) const {
  PostMessageW(handle_, WM_SYSCOMMAND, command, 0);
  Sync();
}

void TWindow::Close() const { ChooseSystemCommand(SC_CLOSE); }

}  // namespace horalink::e2e
