// TMenuItem: one item of a popup menu: caption, picture, default mark, handler.
#pragma once

#include <string>

#include "ui/component.h"
#include "ui/types.h"

namespace horalink::ui {

class TPopupMenu;

class TMenuItem : public TComponent {
 public:
  // The item belongs to owner (its form); TPopupMenu::Add puts it in a menu.
  TMenuItem(TComponent& owner, std::string name);
  ~TMenuItem() override;

  // "&" marks the access key; "-" makes the item a separator line.
  const std::string& Caption() const { return caption_; }
  void SetCaption(std::string caption) { caption_ = std::move(caption); }
  bool IsSeparator() const { return caption_ == "-"; }
  // Index of its picture in the menu's image list; -1 for none.
  int ImageIndex() const { return image_index_; }
  void SetImageIndex(int index) { image_index_ = index; }
  // The menu's default item, drawn in bold.
  bool Default() const { return default_; }
  void SetDefault(bool is_default) { default_ = is_default; }

  TNotifyEvent OnClick;
  // Runs the click handler, as choosing the item does.
  void Click();

  TPopupMenu* Menu() const { return menu_; }

 private:
  friend class TPopupMenu;
  std::string caption_;
  int image_index_ = -1;
  bool default_ = false;
  TPopupMenu* menu_ = nullptr;
};

}  // namespace horalink::ui
