// TRadioButton: one of the radio buttons of a parent; selecting it clears
// the others, and its click handler runs exactly when it becomes selected.
#pragma once

#include "ui/control.h"

namespace horalink::ui {

class TRadioButton : public TControl {
 public:
  TRadioButton(TContainer& parent, std::string name);

  const std::string& Caption() const { return StoredText(); }
  void SetCaption(std::string caption) { ChangeText(std::move(caption)); }

  bool Checked() const { return checked_; }
  // Sets the state. Becoming selected clears the other radio buttons of the
  // same parent without running their handlers, then runs this one's click
  // handler (an exception from it reaches the caller). Nothing runs when the
  // state does not change, or when it becomes cleared.
  void SetChecked(bool checked);

  bool TakesFocus() const override { return true; }
  // Tab stops at the selected radio button of a group.
  bool TabStop() const override { return checked_; }

  TNotifyEvent OnClick;

  // The user clicked it: it becomes selected.
  void UserClick();

  char32_t AccessKey() const override;
  void AccessKeyPressed() override { SetChecked(true); }

 protected:
  std::unique_ptr<IControlPeer> MakePeer(IBackend& backend) override { return backend.CreateRadioButtonPeer(*this); }

 private:
  // Clears the state without running anything (a sibling was selected).
  void ClearBySibling();

  bool checked_ = false;
};

}  // namespace horalink::ui
