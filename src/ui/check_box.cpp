// TCheckBox: the click-on-change rule.
#include "ui/check_box.h"

#include "ui/application.h"
#include "ui/text.h"

namespace horalink::ui {

TCheckBox::TCheckBox(TContainer& parent, std::string name) : TControl(parent, std::move(name)) {
  // Set before attaching, so a peer made at once is made for a control that is already a tab stop.
  SetTabStop(true);
  AttachToExistingWindow();
}

void TCheckBox::SetChecked(bool checked) {
  if (!SetIfChanged(checked_, checked)) {
    return;
  }
  if (Peer() != nullptr) {
    static_cast<ICheckablePeer*>(Peer())->SetChecked(checked_);
  }
  // checked_ already holds the new value here, so a handler that sets the same state again stops
  // at the test above.
  if (OnClick) {
    OnClick(*this);
  }
}

void TCheckBox::UserClick() {
  Application().RunEvent([&] { SetChecked(!checked_); });
}

char32_t TCheckBox::AccessKey() const { return AccessKeyOf(Caption()); }

}  // namespace horalink::ui
