// The peer of a TGroupBox: a framed, captioned box whose window is the
// parent of the controls inside (their notifications come to it and go on
// to their peers).
#pragma once

#include "ui/group_box.h"
#include "ui/win32/control_peer.h"

namespace horalink::ui::win32 {

class TGroupBoxPeer : public TControlPeer<IControlPeer> {
 public:
  TGroupBoxPeer(TWin32Backend& backend, TGroupBox& box);

 protected:
  const wchar_t* WindowClass() const override { return L"Button"; }
  DWORD Style() const override { return BS_GROUPBOX | WS_CLIPCHILDREN; }
  DWORD ExStyle() const override { return WS_EX_CONTROLPARENT; }
  // A group box draws only its frame and caption; the form clips its
  // children, so the box fills its own background.
  bool OnMessage(UINT message, WPARAM w_param, LPARAM l_param, LRESULT& result) override;
};

}  // namespace horalink::ui::win32
