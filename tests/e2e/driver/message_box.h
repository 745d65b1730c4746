// A message box of the program under test: found by caption, read
// (text, icon, buttons) and answered.
#pragma once

#include <windows.h>

#include <string>

#include "driver/wait.h"

namespace horalink::e2e {

class TMessageBox {
 public:
  // The open message box with this caption (of that process, if not 0); waits for it.
  static TMessageBox Find(const std::string& caption, DWORD process_id = 0, int timeout_ms = kDefaultTimeoutMs);
  // Whether a message box with this caption is open now.
  static bool IsOpen(const std::string& caption, DWORD process_id = 0);

  HWND Handle() const { return handle_; }
  std::string Caption() const;
  // The message.
  std::string Text() const;
  // The MB_ flags the program opened it with (Win32 backend), and their icon part.
  unsigned Flags() const;
  unsigned Icon() const { return Flags() & MB_ICONMASK; }
  // The captions of its buttons, left to right.
  std::string ButtonCaptions() const;
  RECT ScreenRect() const;

  // Presses the button with that id (IDOK, IDCANCEL, IDYES, IDNO) and waits
  // for the box to close. Throws std::runtime_error when there is no such
  // button or the box stays open.
  void Press(int button_id) const;

 private:
  explicit TMessageBox(HWND handle) : handle_(handle) {}
  HWND handle_;
};

}  // namespace horalink::e2e
