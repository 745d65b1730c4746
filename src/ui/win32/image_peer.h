// The peer of a TImage: a static control showing an icon, with its own
// mouse pointer, a tooltip and a click.
#pragma once

#include "ui/image.h"
#include "ui/win32/control_peer.h"

namespace horalink::ui::win32 {

class TImagePeer : public TControlPeer<IControlPeer> {
 public:
  TImagePeer(TWin32Backend& backend, TImage& image);
  ~TImagePeer() override;

  void OnCommand(WORD code) override;

 protected:
  const wchar_t* WindowClass() const override { return L"Static"; }
  DWORD Style() const override { return SS_ICON | SS_CENTERIMAGE | SS_REALSIZECONTROL | SS_NOTIFY; }
  void ReadDetails() override;
  bool OnMessage(UINT message, WPARAM w_param, LPARAM l_param, LRESULT& result) override;

 private:
  void MakeTooltip();

  TImage& image_;
  HWND tooltip_ = nullptr;
};

}  // namespace horalink::ui::win32
