// The peer of a TCheckBox.
#include "ui/win32/check_box_peer.h"

namespace horalink::ui::win32 {

// BM_SETCHECK raises no BN_CLICKED, so the model can set the mark while it handles a click without
// causing another one.
TCheckBoxPeer::TCheckBoxPeer(TWin32Backend& backend, TCheckBox& box) : TControlPeer(backend, box), box_(box) {
  Create();
}

void TCheckBoxPeer::SetChecked(bool checked) {
  SendMessageW(Handle(), BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
}

void TCheckBoxPeer::OnCommand(WORD code) {
  if (code == BN_CLICKED) box_.UserClick();
}

}  // namespace horalink::ui::win32
