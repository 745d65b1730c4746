// TButton: presses and the default and cancel roles.
#include "ui/button.h"

#include "ui/application.h"
#include "ui/text.h"

namespace horalink::ui {

// Turns presses into OnClick calls and tells the peer of changes. A user's press enters through
// UserClick, which makes it an event of its own; Click, which the key methods call directly,
// leaves exceptions to its caller.
TButton::TButton(TContainer& parent, std::string name) : TControl(parent, std::move(name)) {
  SetTabStop(true);
  AttachToExistingWindow();
}

void TButton::SetDefault(bool is_default) { SetStyleProperty(default_, is_default); }

void TButton::SetCancel(bool is_cancel) { SetStyleProperty(cancel_, is_cancel); }

void TButton::SetElevationShield(bool shield) {
  if (!SetIfChanged(elevation_shield_, shield)) return;
  // The cast holds because MakePeer creates a button peer.
  if (Peer() != nullptr) static_cast<IButtonPeer*>(Peer())->SetElevationShield(shield);
}

void TButton::Click() {
  if (OnClick) {
    OnClick(*this);
  }
}

void TButton::UserClick() {
  Application().RunEvent([&] { Click(); });
}

char32_t TButton::AccessKey() const { return AccessKeyOf(Caption()); }

}  // namespace horalink::ui
