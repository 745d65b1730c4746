// The peer of a TCheckBox: a check box that does not check itself; a click
// goes to the model, which sets the state.
#pragma once

#include "ui/check_box.h"
#include "ui/win32/control_peer.h"

namespace horalink::ui::win32 {

class TCheckBoxPeer : public TControlPeer<ICheckablePeer> {
 public:
  TCheckBoxPeer(TWin32Backend& backend, TCheckBox& box);

  void SetChecked(bool checked) override;
  void OnCommand(WORD code) override;

 protected:
  const wchar_t* WindowClass() const override { return L"Button"; }
  DWORD Style() const override { return WS_TABSTOP | BS_CHECKBOX; }
  void ReadDetails() override { SetChecked(box_.Checked()); }

 private:
  TCheckBox& box_;
};

}  // namespace horalink::ui::win32
