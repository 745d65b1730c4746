// A message box of the program under test.
#include "driver/message_box.h"

#include <algorithm>
#include <stdexcept>
#include <vector>

#include "driver/text.h"
#include "driver/window_search.h"
#include "ui/win32/automation_name.h"

namespace horalink::e2e {
namespace {

// A message box is a dialog (class #32770) with the flags property.
HWND FindBox(const std::string& caption, DWORD process_id) {
  return FindTopLevelWindow([&](HWND window) {
    return IsWindowVisible(window) && ClassName(window) == "#32770" && OwnedBy(window, process_id) &&
           WindowText(window) == caption;
  });
}

// Passed by address through the LPARAM of EnumChildWindows, since a plain callback cannot capture
// a local vector.
struct Children {
  std::vector<HWND> windows;
};

BOOL CALLBACK CollectChild(HWND window, LPARAM context) {
  reinterpret_cast<Children*>(context)->windows.push_back(window);
  return TRUE;
}

std::vector<HWND> ChildrenOf(HWND window) {
  Children children;
  // The call returns only after the last callback, so the local's address stays valid throughout.
  // It also walks nested children, not just direct ones.
  EnumChildWindows(window, CollectChild, reinterpret_cast<LPARAM>(&children));
  return children.windows;
}

}  // namespace

TMessageBox TMessageBox::Find(const std::string& caption, DWORD process_id, int timeout_ms) {
  HWND found = nullptr;
  // The lambda keeps the handle it matched, so found is still null only when the wait ran out.
  WaitUntil([&] { return (found = FindBox(caption, process_id)) != nullptr; }, timeout_ms);
  if (found == nullptr) throw std::runtime_error("no message box with the caption \"" + caption + "\"");
  TMessageBox box(found);
  // The box is made first and filled in while it starts; wait for its text.
  WaitUntil([&] { return !box.Text().empty(); }, 2000);
  // The result of that wait is ignored: a box still without text after 2000 ms is returned as it
  // is, not treated as an error.
  return box;
}

bool TMessageBox::IsOpen(const std::string& caption, DWORD process_id) {
  return FindBox(caption, process_id) != nullptr;
}

std::string TMessageBox::Caption() const { return WindowText(handle_); }

std::string TMessageBox::Text() const {
  // The message is the static control that is not the icon.
  for (HWND child : ChildrenOf(handle_)) {
    if (ClassName(child) != "Static") continue;
    // The type is a number in the low style bits, not a set of flags, so it is masked out and
    // compared whole.
    if ((GetWindowLongW(child, GWL_STYLE) & SS_TYPEMASK) == SS_ICON) continue;
    std::string text = WindowText(child);
    if (!text.empty()) return text;
  }
  // Find keeps polling on this empty result while the box is being filled.
  return {};
}

unsigned TMessageBox::Flags() const {
  // The property's handle value is the flags number itself. Without the property GetPropW gives
  // null, so the result is 0.
  return static_cast<unsigned>(reinterpret_cast<ULONG_PTR>(GetPropW(handle_, ui::win32::kMessageBoxFlagsProperty)));
}

std::string TMessageBox::ButtonCaptions() const {
  std::vector<HWND> buttons;
  for (HWND child : ChildrenOf(handle_)) {
    if (ClassName(child) == "Button" && IsWindowVisible(child)) buttons.push_back(child);
  }
  // Enumeration follows z-order, not position, so the left edges decide: Cancel at 300 and OK at
  // 200 give "OK|Cancel".
  std::sort(buttons.begin(), buttons.end(), [](HWND a, HWND b) {
    RECT ra{}, rb{};
    GetWindowRect(a, &ra);
    GetWindowRect(b, &rb);
    return ra.left < rb.left;
  });
  std::string captions;
  for (HWND button : buttons) {
    if (!captions.empty()) captions += "|";
    captions += WindowText(button);
  }
  return captions;
}

RECT TMessageBox::ScreenRect() const {
  RECT rect{};
  GetWindowRect(handle_, &rect);
  return rect;
}

void TMessageBox::Press(int button_id) const {
  HWND button = GetDlgItem(handle_, button_id);
  if (button == nullptr || !IsWindowVisible(button)) {
    throw std::runtime_error("the message box \"" + Caption() + "\" has no button " + std::to_string(button_id));
  }
  // Posted, not sent: a sent click would hold the driver until the program had handled it.
  PostMessageW(button, BM_CLICK, 0, 0);
  if (!WaitUntil([&] { return !IsWindow(handle_) || !IsWindowVisible(handle_); })) {
    throw std::runtime_error("the message box \"" + Caption() + "\" stayed open");
  }
}

}  // namespace horalink::e2e
