// A popup menu the program under test opened.
#include "driver/popup_menu.h"

#include <stdexcept>

#include "driver/text.h"
#include "driver/window_search.h"

namespace horalink::e2e {
namespace {

// Menus are drawn in top-level windows of the system class #32768.
HWND FindMenu(DWORD process_id) {
  return FindTopLevelWindow([&](HWND window) {
    return IsWindowVisible(window) && ClassName(window) == "#32768" && OwnedBy(window, process_id);
  });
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
