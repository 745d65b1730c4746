// TMenuItem: an item and its click.
#include "ui/menu_item.h"

#include "ui/application.h"
#include "ui/popup_menu.h"

namespace horalink::ui {

TMenuItem::TMenuItem(TComponent& owner, std::string name)
    : TComponent(owner.Application(), &owner, std::move(name)) {}

TMenuItem::~TMenuItem() {
  if (menu_ != nullptr) {
    menu_->Remove(*this);
  }
}

void TMenuItem::Click() {
  if (OnClick) {
    OnClick(*this);
  }
}

}  // namespace horalink::ui
