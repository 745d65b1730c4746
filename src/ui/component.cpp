// TComponent: names and ownership.
#include "ui/component.h"

#include <algorithm>

namespace horalink::ui {

TComponent::TComponent(TApplication& application, TComponent* owner, std::string name)
    : application_(application), owner_(owner), name_(std::move(name)) {
  if (owner_ != nullptr) {
    owner_->components_.push_back(this);
  }
}

TComponent::~TComponent() {
  if (owner_ != nullptr) {
    std::erase(owner_->components_, this);
  }
  // Owned components are members of the same object and already gone, or
  // outlive this one by the program's own arrangement; forget them.
  for (TComponent* owned : components_) {
    owned->owner_ = nullptr;
  }
}

TComponent* TComponent::FindComponent(std::string_view name) const {
  auto found = std::find_if(components_.begin(), components_.end(),
                            [&](const TComponent* c) { return c->Name() == name; });
  return found == components_.end() ? nullptr : *found;
}

}  // namespace horalink::ui
