// TStaticText: a one-line text in a window of fixed size, optionally centred.
#pragma once

#include "ui/control.h"

namespace horalink::ui {

class TStaticText : public TControl {
 public:
  TStaticText(TContainer& parent, std::string name);

  const std::string& Caption() const { return StoredText(); }
  void SetCaption(std::string caption) { ChangeText(std::move(caption)); }
  TAlignment Alignment() const { return alignment_; }
  void SetAlignment(TAlignment alignment);

 protected:
  std::unique_ptr<IControlPeer> MakePeer(IBackend& backend) override { return backend.CreateStaticTextPeer(*this); }

 private:
  TAlignment alignment_ = TAlignment::LeftJustify;
};

}  // namespace horalink::ui
