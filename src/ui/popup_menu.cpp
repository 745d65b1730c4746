// TPopupMenu: items and opening the menu through the backend.
#include "ui/popup_menu.h"

#include <algorithm>

#include "ui/application.h"
#include "ui/menu_item.h"

namespace horalink::ui {

TPopupMenu::TPopupMenu(TComponent& owner, std::string name)
    : TComponent(owner.Application(), &owner, std::move(name)) {}

TPopupMenu::~TPopupMenu() {
  for (TMenuItem* item : items_) {
    // Items keep a plain pointer to their menu, so one that outlives the menu must not go on
    // pointing to it.
    item->menu_ = nullptr;
  }
}

void TPopupMenu::Add(TMenuItem& item) {
  if (item.menu_ != nullptr) {
    // This also covers an item already in this menu: adding it again moves it to the bottom
    // instead of listing it twice.
    item.menu_->Remove(item);
  }
  items_.push_back(&item);
  item.menu_ = this;
}

void TPopupMenu::Remove(TMenuItem& item) {
  std::erase(items_, &item);
  if (item.menu_ == this) {
    item.menu_ = nullptr;
  }
}

void TPopupMenu::Popup(const TPoint& at) {
  TMenuItem* chosen = Application().Backend().TrackPopupMenu(*this, at);
  // The item must still belong to this menu once tracking ends.
  if (chosen != nullptr && chosen->Menu() == this && !chosen->IsSeparator()) {
    chosen->Click();
  }
}

}  // namespace horalink::ui
