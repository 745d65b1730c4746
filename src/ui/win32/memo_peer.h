// The peer of a TMemo: a multi-line edit control showing the memo's lines.
#pragma once

#include "ui/memo.h"
#include "ui/win32/control_peer.h"

namespace horalink::ui::win32 {

class TMemoPeer : public TControlPeer<IMemoPeer> {
 public:
  TMemoPeer(TWin32Backend& backend, TMemo& memo);

  void ShowEnd() override;
  void OnCommand(WORD code) override;

 protected:
  const wchar_t* WindowClass() const override { return L"Edit"; }
  DWORD Style() const override;
  DWORD ExStyle() const override { return WS_EX_CLIENTEDGE; }

 private:
  TMemo& memo_;
};

}  // namespace horalink::ui::win32
