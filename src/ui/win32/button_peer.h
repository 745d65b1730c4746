// The peer of a TButton: a push button, drawn as the default one when it is,
// with the shield (BCM_SETSHIELD) when its action needs an administrator.
#pragma once

#include "ui/button.h"
#include "ui/win32/control_peer.h"

namespace horalink::ui::win32 {

class TButtonPeer : public TControlPeer<IButtonPeer> {
 public:
  TButtonPeer(TWin32Backend& backend, TButton& button);

  void OnCommand(WORD code) override;
  void SetElevationShield(bool shield) override;

 protected:
  const wchar_t* WindowClass() const override { return L"Button"; }
  DWORD Style() const override { return WS_TABSTOP | (button_.Default() ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON); }
  void ReadDetails() override;

 private:
  TButton& button_;
};

}  // namespace horalink::ui::win32
