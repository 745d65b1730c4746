// TImageList: the list of pictures.
#include "ui/image_list.h"

#include "ui/application.h"

namespace horalink::ui {

// Keeps the pictures in a vector whose positions are the indices given out.
TImageList::TImageList(TComponent& owner, std::string name)
    : TComponent(owner.Application(), &owner, std::move(name)) {}

int TImageList::Add(const std::string& resource_name) {
  // The size is fixed now; a later SetSize leaves this picture as it is.
  icons_.push_back(TIcon{resource_name, size_});
  return Count() - 1;
}

const TIcon* TImageList::Icon(int index) const {
  if (index < 0 || index >= Count()) {
    return nullptr;
  }
  // Good until the next Add, which may move the vector's elements.
  return &icons_[static_cast<size_t>(index)];
}

}  // namespace horalink::ui
