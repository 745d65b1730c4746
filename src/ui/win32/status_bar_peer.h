// The peer of a TStatusBar: a status bar with one part that shows the
// simple text (its window text, which a test driver reads with WM_GETTEXT).
#pragma once

#include "ui/status_bar.h"
#include "ui/win32/control_peer.h"

namespace horalink::ui::win32 {

class TStatusBarPeer : public TControlPeer<IControlPeer> {
 public:
  TStatusBarPeer(TWin32Backend& backend, TStatusBar& bar);

 protected:
  const wchar_t* WindowClass() const override;
  // Placed where the model says, not docked by itself.
  DWORD Style() const override;
  void ReadDetails() override;
};

}  // namespace horalink::ui::win32
