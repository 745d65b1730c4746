// TEdit: the typing limit and the key-press hook.
#include "ui/edit.h"

#include "ui/application.h"

namespace horalink::ui {

TEdit::TEdit(TContainer& parent, std::string name) : TControl(parent, std::move(name)) {
  // Must precede the attach step, which can already make the peer.
  SetTabStop(true);
  AttachToExistingWindow();
}

void TEdit::SetMaxLength(int max_length) {
  if (SetIfChanged(max_length_, max_length) && Peer() != nullptr) {
    static_cast<IEditPeer*>(Peer())->SetMaxLength(max_length_);
  }
}

char32_t TEdit::UserKeyPress(char32_t key) {
  // The lambda captures key by reference, so a change the handler makes reaches the return below;
  // without a handler the character comes back unchanged.
  Application().RunEvent([&] {
    if (OnKeyPress) {
      OnKeyPress(*this, key);
    }
  });
  return key;
}

}  // namespace horalink::ui
