// The peer of a TEdit: a one-line edit control whose typed characters pass
// the model's key-press hook first.
#pragma once

#include "ui/edit.h"
#include "ui/win32/control_peer.h"

namespace horalink::ui::win32 {

class TEditPeer : public TControlPeer<IEditPeer> {
 public:
  TEditPeer(TWin32Backend& backend, TEdit& edit);

  void SetMaxLength(int max_length) override;
  void OnCommand(WORD code) override;

 protected:
  const wchar_t* WindowClass() const override { return L"Edit"; }
  DWORD Style() const override { return WS_TABSTOP | ES_AUTOHSCROLL; }
  DWORD ExStyle() const override { return WS_EX_CLIENTEDGE; }
  void ReadDetails() override { SetMaxLength(edit_.MaxLength()); }
  bool OnMessage(UINT message, WPARAM w_param, LPARAM l_param, LRESULT& result) override;

 private:
  TEdit& edit_;
  wchar_t pending_high_surrogate_ = 0;
};

}  // namespace horalink::ui::win32
