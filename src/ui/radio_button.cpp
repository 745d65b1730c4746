// TRadioButton: grouping by parent and the click-on-selection rule.
#include "ui/radio_button.h"

#include "ui/application.h"
#include "ui/text.h"

namespace horalink::ui {

TRadioButton::TRadioButton(TContainer& parent, std::string name) : TControl(parent, std::move(name)) {
  AttachToExistingWindow();
}

void TRadioButton::SetChecked(bool checked) {
  if (!SetIfChanged(checked_, checked)) {
    return;
  }
  if (Peer() != nullptr) {
    static_cast<ICheckablePeer*>(Peer())->SetChecked(checked_);
  }
  if (!checked_) {
    return;
  }
  for (TControl* sibling : Parent().Controls()) {
    // The parent's other kinds of controls give null here and are left alone.
    auto* other = dynamic_cast<TRadioButton*>(sibling);
    if (other != nullptr && other != this) {
      other->ClearBySibling();
    }
  }
  // The handler runs last, when the siblings and their peers are already cleared, so it finds this
  // button as the only one selected under the parent.
  if (OnClick) {
    OnClick(*this);
  }
}

void TRadioButton::ClearBySibling() {
  if (!checked_) {
    return;
  }
  checked_ = false;
  // Before the window exists there is no peer to tell, and the state is kept in checked_ alone.
  if (Peer() != nullptr) {
    static_cast<ICheckablePeer*>(Peer())->SetChecked(false);
  }
}

void TRadioButton::UserClick() {
  Application().RunEvent([&] { SetChecked(true); });
}

char32_t TRadioButton::AccessKey() const { return AccessKeyOf(Caption()); }

}  // namespace horalink::ui
