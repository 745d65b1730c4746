// The peer of a TButton: a push button, drawn as the default one when it is.
#pragma once

#include "ui/button.h"
#include "ui/win32/control_peer.h"

namespace horalink::ui::win32 {

class TButtonPeer : public TControlPeer<IControlPeer> {
 public:
  TButtonPeer(TWin32Backend& backend, TButton& button);

  void OnCommand(WORD code) override;

 protected:
  const wchar_t* WindowClass() const override { return L"Button"; }
  DWORD Style() const override { return WS_TABSTOP | (button_.Default() ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON); }

 private:
  TButton& button_;
};

}  // namespace horalink::ui::win32
