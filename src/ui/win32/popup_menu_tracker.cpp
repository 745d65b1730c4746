// Opens a popup menu from the model's items and draws their pictures.
#include "ui/win32/popup_menu_tracker.h"

#include <string>
#include <vector>

#include "platform/win32/text_win32.h"
#include "ui/image_list.h"
#include "ui/win32/dpi.h"
#include "ui/win32/icon_cache.h"

namespace horalink::ui::win32 {

// Turns the model's items into a native menu, runs it modally and maps the returned id back to an
// item. While TrackPopupMenu waits, the owner window receives WM_MEASUREITEM and WM_DRAWITEM and
// passes them to Measure and Draw, which look the item up in pictures_. That map therefore has to
// be filled before the menu opens, and it is emptied once the menu has closed.
TMenuItem* TPopupMenuTracker::Track(TPopupMenu& menu, POINT at, HWND owner) {
  const std::vector<TMenuItem*> items = menu.Items();
  TImageList* images = menu.Images();
  picture_pixels_ = Scale(images != nullptr ? images->Size() : 16, SystemDpi());
  pictures_.clear();
  HMENU popup = CreatePopupMenu();
  // Item ids are positions + 1; 0 is TrackPopupMenu's "nothing chosen".
  for (size_t i = 0; i < items.size(); ++i) {
    const TMenuItem& item = *items[i];
    if (item.IsSeparator()) {
      AppendMenuW(popup, MF_SEPARATOR, 0, nullptr);
      continue;
    }
    const auto id = static_cast<UINT>(i + 1);
    std::wstring caption = platform::win32::Utf8ToWide(item.Caption());
    MENUITEMINFOW info{};
    info.cbSize = sizeof(info);
    info.fMask = MIIM_ID | MIIM_STRING | MIIM_STATE;
    info.wID = id;
    info.dwTypeData = caption.data();
    info.fState = item.Default() ? MFS_DEFAULT : 0;
    // No image list or no icon at this index leaves a plain text item.
    const TIcon* picture = images != nullptr ? images->Icon(item.ImageIndex()) : nullptr;
    if (picture != nullptr) {
      if (HICON icon = icons_.Get(picture->ResourceName, picture_pixels_)) {
        pictures_[id] = icon;
        // The owner window draws it (WM_MEASUREITEM, WM_DRAWITEM).
        info.fMask |= MIIM_BITMAP;
        info.hbmpItem = HBMMENU_CALLBACK;
      }
    }
    InsertMenuItemW(popup, static_cast<UINT>(i), TRUE, &info);
  }
  // TPM_RETURNCMD makes the call return the chosen id instead of sending the owner a WM_COMMAND.
  const auto chosen = static_cast<UINT>(
      TrackPopupMenu(popup, TPM_RETURNCMD | TPM_RIGHTBUTTON | TPM_LEFTALIGN | TPM_TOPALIGN, at.x, at.y, 0, owner,
                     nullptr));
  // A menu of a background window closes properly only once its owner got
  // a message after it.
  PostMessageW(owner, WM_NULL, 0, 0);
  DestroyMenu(popup);
  pictures_.clear();
  // Separators use up a position too: with a separator at position 1, the item at position 2 has
  // id 3, and items[3 - 1] finds it again.
  if (chosen == 0 || chosen > items.size()) return nullptr;
  return items[chosen - 1];
}

bool TPopupMenuTracker::Measure(MEASUREITEMSTRUCT& item) const {
  if (item.CtlType != ODT_MENU || pictures_.count(item.itemID) == 0) return false;
  item.itemWidth = static_cast<UINT>(picture_pixels_);
  item.itemHeight = static_cast<UINT>(picture_pixels_);
  return true;
}

bool TPopupMenuTracker::Draw(const DRAWITEMSTRUCT& item) const {
  if (item.CtlType != ODT_MENU) return false;
  const auto found = pictures_.find(item.itemID);
  if (found == pictures_.end()) return false;
  const int height = item.rcItem.bottom - item.rcItem.top;
  // Centred in the row: a 16 pixel picture in a 24 pixel row starts 4 pixels below its top.
  const int top = item.rcItem.top + (height - picture_pixels_) / 2;
  DrawIconEx(item.hDC, item.rcItem.left, top, found->second, picture_pixels_, picture_pixels_, 0, nullptr, DI_NORMAL);
  return true;
}

}  // namespace horalink::ui::win32
