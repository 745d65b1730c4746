// The program's shown forms disabled for the time a message box is open, so
// that the box is modal to the whole program and not only to its owner.
#pragma once

#include "ui/win32/windows_api.h"

#include <vector>

namespace horalink::ui::win32 {

class TDisabledForms {
 public:
  // Disables every form window of this thread that is shown and enabled,
  // except owner: Windows disables a box's owner itself and enables it
  // again before the box goes, so that the owner becomes active then.
  explicit TDisabledForms(HWND owner);
  // Enables them again: each that still exists and whose form the model
  // has not disabled meanwhile.
  ~TDisabledForms();
  TDisabledForms(const TDisabledForms&) = delete;
  TDisabledForms& operator=(const TDisabledForms&) = delete;

 private:
  std::vector<HWND> disabled_;
};

}  // namespace horalink::ui::win32
