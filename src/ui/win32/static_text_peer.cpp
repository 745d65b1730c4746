// The peer of a TStaticText.
#include "ui/win32/static_text_peer.h"

namespace horalink::ui::win32 {

TStaticTextPeer::TStaticTextPeer(TWin32Backend& backend, TStaticText& text) : TControlPeer(backend, text), text_(text) {
  Create();
}

DWORD TStaticTextPeer::Style() const {
  switch (text_.Alignment()) {
    case TAlignment::Center:
      return SS_CENTER;
    case TAlignment::RightJustify:
      return SS_RIGHT;
    case TAlignment::LeftJustify:
      break;
  }
  return SS_LEFTNOWORDWRAP;
}

}  // namespace horalink::ui::win32
