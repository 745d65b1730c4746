// The peer of a TButton.
#include "ui/win32/button_peer.h"

#include <commctrl.h>

namespace horalink::ui::win32 {

TButtonPeer::TButtonPeer(TWin32Backend& backend, TButton& button) : TControlPeer(backend, button), button_(button) {
  Create();
}

void TButtonPeer::SetElevationShield(bool shield) {
  SendMessageW(Handle(), BCM_SETSHIELD, 0, shield ? TRUE : FALSE);
}

// A window made again (its style changed) shows the shield again.
void TButtonPeer::ReadDetails() {
  if (button_.ElevationShield()) SetElevationShield(true);
}

void TButtonPeer::OnCommand(WORD code) {
  if (code == BN_CLICKED) button_.UserClick();
}

}  // namespace horalink::ui::win32
