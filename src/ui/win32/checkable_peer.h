// The peers of a TCheckBox and a TRadioButton: a button of the check-box or
// radio-button kind that does not check itself; a click goes to the model,
// which sets the state (and, for a radio button, clears its group).
#pragma once

#include "ui/check_box.h"
#include "ui/radio_button.h"
#include "ui/win32/control_peer.h"

namespace horalink::ui::win32 {

// Model: TCheckBox or TRadioButton (Checked, UserClick); kind: BS_CHECKBOX or BS_RADIOBUTTON.
template <class Model, DWORD kind>
class TCheckablePeer : public TControlPeer<ICheckablePeer> {
 public:
  TCheckablePeer(TWin32Backend& backend, Model& model) : TControlPeer(backend, model), model_(model) { Create(); }

  void SetChecked(bool checked) override {
    SendMessageW(Handle(), BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
  }
  void OnCommand(WORD code) override {
    if (code == BN_CLICKED) model_.UserClick();
  }

 protected:
  const wchar_t* WindowClass() const override { return L"Button"; }
  DWORD Style() const override { return WS_TABSTOP | kind; }
  void ReadDetails() override { SetChecked(model_.Checked()); }

 private:
  Model& model_;
};

using TCheckBoxPeer = TCheckablePeer<TCheckBox, BS_CHECKBOX>;
using TRadioButtonPeer = TCheckablePeer<TRadioButton, BS_RADIOBUTTON>;

}  // namespace horalink::ui::win32
