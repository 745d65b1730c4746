// The object behind a window of one of the backend's own window classes
// (the application window, the forms, the tray icons' windows): one window
// procedure finds it and hands it the window's messages.
#pragma once

#include "ui/win32/windows_api.h"

namespace horalink::ui::win32 {

class TMessageTarget {
 public:
  // The window procedure of the backend's own classes. Their windows are
  // made with their target as the creation parameter (CreateWindowExW's
  // last argument, CreationParameter()).
  static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM w_param, LPARAM l_param) noexcept;

 protected:
  TMessageTarget() = default;
  ~TMessageTarget() = default;
  TMessageTarget(const TMessageTarget&) = delete;
  TMessageTarget& operator=(const TMessageTarget&) = delete;

  // What to pass as CreateWindowExW's last argument.
  void* CreationParameter() { return this; }
  // The window is being made (its first message): it is this object's now.
  virtual void Bind(HWND window) = 0;
  // A message of the window, after Bind.
  virtual LRESULT HandleMessage(UINT message, WPARAM w_param, LPARAM l_param) = 0;
  // From now on the window's messages get the default handling only (before
  // its object goes).
  static void Unbind(HWND window);
};

}  // namespace horalink::ui::win32
