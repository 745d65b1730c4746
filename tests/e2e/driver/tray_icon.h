// The tray icon of the program under test, reached through its callback
// window: the clicks the shell reports to the program.
#pragma once

#include <windows.h>

#include <string>

#include "driver/popup_menu.h"
#include "driver/wait.h"

namespace horalink::e2e {

class TTrayIcon {
 public:
  // The tray icon of that name (of that process, if not 0); waits for its window.
  static TTrayIcon Find(const std::string& name, DWORD process_id = 0, int timeout_ms = kDefaultTimeoutMs);

  HWND CallbackWindow() const { return window_; }

  // The taskbar's notification area (Wine's explorer draws the icons at the
  // right end of its taskbar window); an empty rectangle when there is none.
  static RECT NotificationArea();
  // The balloon shown at a tray icon, once it is on the screen; waits for it.
  // Throws std::runtime_error when none shows.
  static RECT WaitForBalloon(int timeout_ms = kDefaultTimeoutMs);

  // A left click, a left double click: the mouse messages the shell sends.
  void Click() const;
  void DoubleClick() const;
  // A right click: the program opens its popup menu, which this returns.
  TPopupMenu RightClick() const;

 private:
  explicit TTrayIcon(HWND window) : window_(window) {}
  void Post(UINT mouse_message) const;
  HWND window_;
};

}  // namespace horalink::e2e
