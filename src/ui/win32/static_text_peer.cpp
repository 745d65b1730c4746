// The peer of a TStaticText.
#include "ui/win32/static_text_peer.h"

#include "ui/win32/static_style.h"

namespace horalink::ui::win32 {

// Makes a static control whose style follows the model's alignment; with wrapping off,
// left-aligned text stays on one line.
TStaticTextPeer::TStaticTextPeer(TWin32Backend& backend, TStaticText& text) : TControlPeer(backend, text), text_(text) {
  Create();
}

DWORD TStaticTextPeer::Style() const { return StaticAlignmentStyle(text_.Alignment(), false); }

}  // namespace horalink::ui::win32
