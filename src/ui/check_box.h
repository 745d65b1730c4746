// TCheckBox: a check box whose click handler runs exactly when its state changes.
#pragma once

#include "ui/control.h"

namespace horalink::ui {

class TCheckBox : public TControl {
 public:
  TCheckBox(TContainer& parent, std::string name);

  const std::string& Caption() const { return StoredText(); }
  void SetCaption(std::string caption) { ChangeText(std::move(caption)); }

  bool Checked() const { return checked_; }
  // Sets the state; when it changes, the click handler runs (and an
  // exception from it reaches the caller).
  void SetChecked(bool checked);

  TNotifyEvent OnClick;

  // The user clicked the box: its state flips.
  void UserClick();

  bool TakesFocus() const override { return true; }
  char32_t AccessKey() const override;
  void AccessKeyPressed() override { SetChecked(!checked_); }

 protected:
  std::unique_ptr<IControlPeer> MakePeer(IBackend& backend) override { return backend.CreateCheckBoxPeer(*this); }

 private:
  bool checked_ = false;
};

}  // namespace horalink::ui
