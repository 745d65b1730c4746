// TStatusBar: the bar along a form's bottom edge with one simple text.
#pragma once

#include "ui/control.h"

namespace horalink::ui {

class TStatusBar : public TControl {
 public:
  TStatusBar(TContainer& parent, std::string name);

  const std::string& SimpleText() const { return StoredText(); }
  void SetSimpleText(std::string text) { ChangeText(std::move(text)); }

 protected:
  std::unique_ptr<IControlPeer> MakePeer(IBackend& backend) override { return backend.CreateStatusBarPeer(*this); }
};

}  // namespace horalink::ui
