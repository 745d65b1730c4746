// The peer of a TStatusBar.
#include "ui/win32/status_bar_peer.h"

#include <commctrl.h>

namespace horalink::ui::win32 {

// Makes a status bar control that leaves its position and size to its creator and has a single
// part.
TStatusBarPeer::TStatusBarPeer(TWin32Backend& backend, TStatusBar& bar) : TControlPeer(backend, bar) { Create(); }

const wchar_t* TStatusBarPeer::WindowClass() const { return STATUSCLASSNAMEW; }

DWORD TStatusBarPeer::Style() const { return CCS_NOPARENTALIGN | CCS_NORESIZE | CCS_NODIVIDER; }

void TStatusBarPeer::ReadDetails() {
  // A right edge of -1 extends the part to the window's border.
  int right_edges[] = {-1};
  SendMessageW(Handle(), SB_SETPARTS, 1, reinterpret_cast<LPARAM>(right_edges));
}

}  // namespace horalink::ui::win32
