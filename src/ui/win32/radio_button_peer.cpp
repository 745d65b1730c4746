// The peer of a TRadioButton.
#include "ui/win32/radio_button_peer.h"

namespace horalink::ui::win32 {

// Passes a click to the model and shows the state the model sends back; BM_SETCHECK raises no
// BN_CLICKED, so the two cannot loop.
TRadioButtonPeer::TRadioButtonPeer(TWin32Backend& backend, TRadioButton& button)
    : TControlPeer(backend, button), button_(button) {
  Create();
}

void TRadioButtonPeer::SetChecked(bool checked) {
  SendMessageW(Handle(), BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
}

void TRadioButtonPeer::OnCommand(WORD code) {
  if (code == BN_CLICKED) button_.UserClick();
}

}  // namespace horalink::ui::win32
