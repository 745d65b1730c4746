// The peer of a TStaticText: a one-line static control of fixed size.
#pragma once

#include "ui/static_text.h"
#include "ui/win32/control_peer.h"

namespace horalink::ui::win32 {

class TStaticTextPeer : public TControlPeer<IControlPeer> {
 public:
  TStaticTextPeer(TWin32Backend& backend, TStaticText& text);

 protected:
  const wchar_t* WindowClass() const override { return L"Static"; }
  DWORD Style() const override;

 private:
  TStaticText& text_;
};

}  // namespace horalink::ui::win32
