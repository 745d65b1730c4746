// The peer of a TRadioButton: a radio button that does not select itself; a
// click goes to the model, which selects it and clears its group.
#pragma once

#include "ui/radio_button.h"
#include "ui/win32/control_peer.h"

namespace horalink::ui::win32 {

class TRadioButtonPeer : public TControlPeer<ICheckablePeer> {
 public:
  TRadioButtonPeer(TWin32Backend& backend, TRadioButton& button);

  void SetChecked(bool checked) override;
  void OnCommand(WORD code) override;

 protected:
  const wchar_t* WindowClass() const override { return L"Button"; }
  DWORD Style() const override { return WS_TABSTOP | BS_RADIOBUTTON; }
  void ReadDetails() override { SetChecked(button_.Checked()); }

 private:
  TRadioButton& button_;
};

}  // namespace horalink::ui::win32
