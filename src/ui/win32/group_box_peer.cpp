// The peer of a TGroupBox.
#include "ui/win32/group_box_peer.h"

namespace horalink::ui::win32 {

// Makes a group box and answers the erase message by filling its client area with the dialog face
// colour; the nonzero result tells Windows that the background is done.
TGroupBoxPeer::TGroupBoxPeer(TWin32Backend& backend, TGroupBox& box) : TControlPeer(backend, box) { Create(); }

bool TGroupBoxPeer::OnMessage(UINT message, WPARAM w_param, LPARAM /*l_param*/, LRESULT& result) {
  if (message != WM_ERASEBKGND) return false;
  RECT client{};
  GetClientRect(Handle(), &client);
  FillRect(reinterpret_cast<HDC>(w_param), &client, GetSysColorBrush(COLOR_BTNFACE));
  result = TRUE;
  return true;
}

}  // namespace horalink::ui::win32
