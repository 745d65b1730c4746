// TPopupMenu: a menu that opens at a point, with items from top to bottom.
#pragma once

#include <vector>

#include "ui/component.h"
#include "ui/types.h"

namespace horalink::ui {

class TImageList;
class TMenuItem;

class TPopupMenu : public TComponent {
 public:
  TPopupMenu(TComponent& owner, std::string name);
  ~TPopupMenu() override;

  // The list the items' pictures come from, or nullptr.
  TImageList* Images() const { return images_; }
  void SetImages(TImageList* images) { images_ = images; }

  // Appends an item at the bottom (an item is in one menu at most).
  void Add(TMenuItem& item);
  void Remove(TMenuItem& item);
  const std::vector<TMenuItem*>& Items() const { return items_; }

  // Opens the menu at a screen point and, once it closed, runs the handler
  // of the item chosen, if any.
  void Popup(const TPoint& at);

 private:
  TImageList* images_ = nullptr;
  std::vector<TMenuItem*> items_;
};

}  // namespace horalink::ui
