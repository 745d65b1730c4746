// The peer of a TLabel: a static control, sized to its text when AutoSize;
// one with a pointer of its own notifies its clicks.
#pragma once

#include "ui/label.h"
#include "ui/win32/control_peer.h"

namespace horalink::ui::win32 {

class TLabelPeer : public TControlPeer<IControlPeer> {
 public:
  TLabelPeer(TWin32Backend& backend, TLabel& label);

  void OnCommand(WORD code) override;

 protected:
  const wchar_t* WindowClass() const override { return L"Static"; }
  DWORD Style() const override;
  RECT PixelBounds() const override;
  void TextOrFontApplied() override;
  bool OnMessage(UINT message, WPARAM w_param, LPARAM l_param, LRESULT& result) override;

 private:
  TLabel& label_;
  SIZE measured_{0, 0};  // the text's size in real pixels
};

}  // namespace horalink::ui::win32
