// A popup menu the program under test opened (a tray menu): chosen from
// with the keyboard, as the user does, or dismissed.
#pragma once

#include <windows.h>

#include "driver/wait.h"

namespace horalink::e2e {

class TPopupMenu {
 public:
  // The popup menu open in that process (any, if 0); waits for it to open.
  static TPopupMenu WaitOpen(DWORD process_id = 0, int timeout_ms = kDefaultTimeoutMs);
  // Whether a popup menu of that process (any, if 0) is open now.
  static bool IsOpen(DWORD process_id = 0);

  HWND Handle() const { return handle_; }
  RECT ScreenRect() const;

  // Chooses the item at index among the items that are not separator
  // lines, counted from the top from 0 (Home, Down index times, then
  // Enter), and waits for the menu to close.
  void Choose(int index) const;
  // Closes the menu without a choice (Esc).
  void Dismiss() const;

 private:
  explicit TPopupMenu(HWND handle) : handle_(handle) {}
  void WaitClosed() const;
  HWND handle_;
};

}  // namespace horalink::e2e
