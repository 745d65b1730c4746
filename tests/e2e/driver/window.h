// A window of the program under test, seen and driven from outside: found
// by caption or by name, read (text, checked, enabled, position) and given
// the user's input (click, typing, Enter, Esc, Alt with a letter, system menu).
#pragma once

#include <windows.h>

#include <string>

#include "driver/wait.h"

namespace horalink::e2e {

class TWindow {
 public:
  explicit TWindow(HWND handle) : handle_(handle) {}

  // The visible top-level window with this caption (of that process, if
  // process_id is not 0); waits for it to appear. Throws std::runtime_error.
  static TWindow FindTopLevel(const std::string& caption, DWORD process_id = 0, int timeout_ms = kDefaultTimeoutMs);

  HWND Handle() const { return handle_; }
  // Whether the window still exists.
  bool Exists() const { return IsWindow(handle_) != FALSE; }
  DWORD ProcessId() const;

  // The control of that name inside this window (at any depth); waits for
  // it to appear. Throws std::runtime_error.
  TWindow Control(const std::string& name, int timeout_ms = kDefaultTimeoutMs) const;

  // The name the program gave the window (Edit2), or "".
  std::string Name() const;
  std::string ClassName() const;
  // Caption or text (WM_GETTEXT), UTF-8; a status bar's text.
  std::string Text() const;
  // A check box or radio button is checked.
  bool Checked() const;
  // The window's own enabled state.
  bool Enabled() const;
  // Shown on the screen: it and its parents visible.
  bool Visible() const;
  // Position and size relative to the parent's client area, in pixels.
  RECT BoundsInParent() const;
  RECT ScreenRect() const;
  // The dots per inch the window is drawn at.
  unsigned Dpi() const;

  // Clicks the middle of the window with the left button, as the user does.
  // Returns false, doing nothing, when the user could not: the window or a
  // parent hidden or disabled.
  bool Click() const;
  // Clicks the middle of the window with the mouse itself, through the
  // window system: the left button goes down and up at that point of the
  // screen, so whatever lies on top there gets the click, and a disabled
  // window none. Returns once the input is sent; the program handles it
  // when it reads its input.
  void MouseClick() const;
  // Types the characters of UTF-8 text into the window (WM_CHAR each);
  // false, doing nothing, when the user could not reach it.
  bool Type(const std::string& text) const;
  // Enter and Esc on the control that has the keyboard focus in this
  // window's program (this window when none has it).
  void PressEnter() const;
  void PressEscape() const;
  // Alt with a letter (the access key marked with "&").
  void PressAlt(char32_t letter) const;
  // Chooses the command of this form's system menu (WM_SYSCOMMAND).
  void ChooseSystemCommand(unsigned command) const;
  // Closes the form as its close box does.
  void Close() const;

  // Waits until the program handled all the driver's input so far.
  void Sync(int timeout_ms = kDefaultTimeoutMs) const { SyncWith(handle_, timeout_ms); }

 private:
  // The window that has the keyboard focus in this window's thread, or this one.
  HWND FocusTarget() const;
  void PressKey(WPARAM virtual_key, UINT scan_code) const;

  HWND handle_;
};

}  // namespace horalink::e2e
