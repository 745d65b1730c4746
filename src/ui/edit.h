// TEdit: a one-line edit field with a typing limit and a key-press hook.
#pragma once

#include "ui/control.h"

namespace horalink::ui {

class TEdit : public TControl {
 public:
  TEdit(TContainer& parent, std::string name);

  const std::string& Text() const { return StoredText(); }
  // Sets the text as it is; MaxLength does not cut it.
  void SetText(std::string text) { ChangeText(std::move(text)); }

  // Most characters the user can type into the field; 0 for no limit.
  int MaxLength() const { return max_length_; }
  void SetMaxLength(int max_length);

  // Sees each typed character before the field does; setting it to 0 discards it.
  TKeyPressEvent OnKeyPress;

  bool TakesFocus() const override { return true; }

  // The user typed a character; returns it as the handler left it (0: discard).
  char32_t UserKeyPress(char32_t key);
  // The user changed the text in the native field.
  void UserTextChanged(std::string text) { TakeUserText(std::move(text)); }

 protected:
  std::unique_ptr<IControlPeer> MakePeer(IBackend& backend) override { return backend.CreateEditPeer(*this); }

 private:
  int max_length_ = 0;
};

}  // namespace horalink::ui
