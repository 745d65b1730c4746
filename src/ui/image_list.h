// TImageList: numbered pictures of one size, for menus and the tray icon.
#pragma once

#include <vector>

#include "ui/component.h"
#include "ui/types.h"

namespace horalink::ui {

class TImageList : public TComponent {
 public:
  TImageList(TComponent& owner, std::string name);

  // Pictures are square; default 16 pixels.
  int Size() const { return size_; }
  void SetSize(int size) { size_ = size; }

  // Adds a picture (taken at the list's size) and returns its index.
  int Add(const std::string& resource_name);
  int Count() const { return static_cast<int>(icons_.size()); }
  // The picture at index, or nullptr outside the list.
  const TIcon* Icon(int index) const;

 private:
  int size_ = 16;
  std::vector<TIcon> icons_;
};

}  // namespace horalink::ui
