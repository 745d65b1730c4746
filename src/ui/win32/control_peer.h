// A control peer of one of the backend interfaces (IControlPeer, IEditPeer,
// ICheckablePeer), with the common state handled by TControlWindow.
#pragma once

#include "ui/backend.h"
#include "ui/win32/control_window.h"

namespace horalink::ui::win32 {

template <class Interface>
class TControlPeer : public Interface, public TControlWindow {
 public:
  using TControlWindow::TControlWindow;

  void SetVisible(bool visible) override { ApplyVisible(visible); }
  void SetEnabled(bool enabled) override { ApplyEnabled(enabled); }
  void SetText(const std::string& text) override { ApplyText(text); }
  void SetFocus() override { ApplyFocus(); }
  void StyleChanged() override { ApplyStyle(); }
  void SetBounds(const TRect& bounds) override { ApplyBounds(bounds); }
  void PlaceAfter(IControlPeer* previous) override {
    ApplyPlaceAfter(dynamic_cast<TControlWindow*>(previous));
  }
};

}  // namespace horalink::ui::win32
