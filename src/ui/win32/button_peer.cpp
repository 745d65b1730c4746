// The peer of a TButton.
#include "ui/win32/button_peer.h"

namespace horalink::ui::win32 {

TButtonPeer::TButtonPeer(TWin32Backend& backend, TButton& button) : TControlPeer(backend, button), button_(button) {
  Create();
}

void TButtonPeer::OnCommand(WORD code) {
  if (code == BN_CLICKED) button_.UserClick();
}

}  // namespace horalink::ui::win32
