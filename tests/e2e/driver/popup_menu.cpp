// A popup menu the program under test opened.
#include "driver/popup_menu.h"

#include <stdexcept>
#include <vector>

#include "driver/input_burst.h"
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

// Adds a press and a release of the key for the menu window.
void AddKey(std::vector<TPostedInput>& keys, HWND window, WPARAM key) {
  keys.push_back({window, WM_KEYDOWN, key, 1});
  keys.push_back({window, WM_KEYUP, key, 1 | (1L << 30) | (1L << 31)});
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
  // The menu's own loop reads the keys of its thread's queue. The keys go
  // in as one run: the menu opens under the pointer, and the mouse move
  // that this makes, read between two keys, takes the highlight off the
  // item (Enter then chooses nothing, or the next Down lands on the first
  // item). Home highlights the first item whatever was highlighted before.
  std::vector<TPostedInput> keys;
  AddKey(keys, handle_, VK_HOME);
  for (int i = 0; i < index; ++i) AddKey(keys, handle_, VK_DOWN);
  AddKey(keys, handle_, VK_RETURN);
  PostInputBurst(keys);
  WaitClosed();
}

void TPopupMenu::Dismiss() const {
  std::vector<TPostedInput> keys;
  AddKey(keys, handle_, VK_ESCAPE);
  PostInputBurst(keys);
  WaitClosed();
}

void TPopupMenu::WaitClosed() const {
  if (!WaitUntil([&] { return !IsWindow(handle_) || !IsWindowVisible(handle_); })) {
    throw std::runtime_error("the popup menu stayed open");
  }
}

}  // namespace horalink::e2e
