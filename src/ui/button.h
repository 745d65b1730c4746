// TButton: a push button; Enter may press the form's default one, Esc its cancel one.
#pragma once

#include "ui/control.h"

namespace horalink::ui {

class TButton : public TControl {
 public:
  TButton(TContainer& parent, std::string name);

  const std::string& Caption() const { return StoredText(); }
  void SetCaption(std::string caption) { ChangeText(std::move(caption)); }
  // Pressed by Enter when the focus is on a control that is not a button.
  bool Default() const override { return default_; }
  void SetDefault(bool is_default);
  // Pressed by Esc.
  bool Cancel() const override { return cancel_; }
  void SetCancel(bool is_cancel);
  // The shield that says the button's action asks for an administrator.
  bool ElevationShield() const { return elevation_shield_; }
  void SetElevationShield(bool shield);

  TNotifyEvent OnClick;
  // Runs the click handler, as a press does.
  void Click();

  // The user pressed the button (mouse, space, Enter on it).
  void UserClick();

  bool TakesFocus() const override { return true; }
  char32_t AccessKey() const override;
  void AccessKeyPressed() override { Click(); }
  // Enter on a focused button presses it.
  bool TakesEnter() const override { return true; }
  void DialogKeyPressed() override { Click(); }

 protected:
  std::unique_ptr<IControlPeer> MakePeer(IBackend& backend) override { return backend.CreateButtonPeer(*this); }

 private:
  bool default_ = false;
  bool cancel_ = false;
  bool elevation_shield_ = false;
};

}  // namespace horalink::ui
