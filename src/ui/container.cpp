// TContainer: the controls of a form or a group box, in tab order.
#include "ui/container.h"

#include "ui/control.h"

namespace horalink::ui {

namespace {

void CollectControls(const TContainer& container, std::vector<TControl*>& out) {
  for (TControl* control : container.Controls()) {
    // A container comes before the controls inside it, and those come before its next sibling: A,
    // a group box G holding B, then C gives A, G, B, C.
    out.push_back(control);
    if (const TContainer* inner = control->AsContainer()) {
      CollectControls(*inner, out);
    }
  }
}

}  // namespace

std::vector<TControl*> TContainer::AllControls() const {
  std::vector<TControl*> controls;
  CollectControls(*this, controls);
  return controls;
}

TControl* TContainer::FindControl(const std::function<bool(const TControl&)>& matches) const {
  // The list is a snapshot of plain pointers, so the predicate must not destroy controls while the
  // search runs.
  for (TControl* control : AllControls()) {
    if (matches(*control)) {
      return control;
    }
  }
  return nullptr;
}

void TContainer::CreateControlPeers() {
  for (TControl* control : controls_) {
    control->CreatePeer();
  }
}

void TContainer::FontChanged() {
  for (TControl* control : controls_) {
    control->ParentFontChanged();
  }
}

}  // namespace horalink::ui
