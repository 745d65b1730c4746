// Opens a popup menu from the model's items (TrackPopupMenu) and draws the
// items' pictures while it is open.
#pragma once

#include "ui/win32/windows_api.h"

#include <map>

#include "ui/menu_item.h"
#include "ui/popup_menu.h"

namespace horalink::ui::win32 {

class TIconCache;

class TPopupMenuTracker {
 public:
  explicit TPopupMenuTracker(TIconCache& icons) : icons_(icons) {}

  // Builds the menu (caption with "&", picture from the menu's image list,
  // the default item in bold, "-" as a separator line), shows it at a screen
  // point in real pixels, waits until it closes and returns the chosen item.
  TMenuItem* Track(TPopupMenu& menu, POINT at, HWND owner);

  // The owner window's WM_MEASUREITEM and WM_DRAWITEM for the pictures;
  // false when the message is not about this menu.
  bool Measure(MEASUREITEMSTRUCT& item) const;
  bool Draw(const DRAWITEMSTRUCT& item) const;

 private:
  TIconCache& icons_;
  int picture_pixels_ = 16;
  // The pictures of the open menu by item id.
  std::map<UINT, HICON> pictures_;
};

}  // namespace horalink::ui::win32
