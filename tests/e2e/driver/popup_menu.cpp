// A popup menu the program under test opened.
#include "driver/popup_menu.h"

#include <stdexcept>

#include "driver/text.h"

namespace horalink::e2e {
namespace {

// Menus are drawn in top-level windows of the system class #32768.
struct MenuSearch {
  DWORD process_id = 0;
  HWND found = nullptr;
};

BOOL CALLBACK MatchMenu(HWND window, LPARAM context) {
  auto& search = *reinterpret_cast<MenuSearch*>(context);
  if (!IsWindowVisible(window) || ClassName(window) != "#32768") return TRUE;
  if (search.process_id != 0) {
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    if (owner != search.process_id) return TRUE;
  }
  search.found = window;
  return FALSE;
}

HWND FindMenu(DWORD process_id) {
  MenuSearch search{process_id, nullptr};
  EnumWindows(MatchMenu, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

void PostKey(HWND window, WPARAM key) {
  PostMessageW(window, WM_KEYDOWN, key, 1);
  PostMessageW(window, WM_KEYUP, key, 1 | (1L << 30) | (1L << 31));
}

}  // namespace

TPopupMenu TPopupMenu::WaitOpen(DWORD process_id, int timeout_ms) {
  HWND found = nullptr;
  WaitUntil([&] { return (found = FindMenu(process_id)) != nullptr; }, timeout_ms);
  if (found == nullptr) throw std::runtime_error("no popup menu opened");
  return TPopupMenu(found);
}

bool TPopupMenu::IsOpen(DWORD process_id) { return FindMenu(process_id) != nullptr; }

RECT TPopupMenu::ScreenRect() const {
  RECT rect{};
  GetWindowRect(handle_, &rect);
  return rect;
}

void TPopupMenu::Choose(int index) const {
  // The menu's own loop reads the keys of its thread's queue.
  for (int i = 0; i <= index; ++i) PostKey(handle_, VK_DOWN);
  PostKey(handle_, VK_RETURN);
  WaitClosed();
}

void TPopupMenu::Dismiss() const {
  PostKey(handle_, VK_ESCAPE);
  WaitClosed();
}

void TPopupMenu::WaitClosed() const {
  if (!WaitUntil([&] { return !IsWindow(handle_) || !IsWindowVisible(handle_); })) {
    throw std::runtime_error("the popup menu stayed open");
  }
}

}  // namespace horalink::e2e
