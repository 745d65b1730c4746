// TMemo: a multi-line text box whose Lines the program fills and reads.
#pragma once

#include "ui/control.h"
#include "ui/strings.h"

namespace horalink::ui {

class TMemo : public TControl {
 public:
  TMemo(TContainer& parent, std::string name);

  // The lines shown; every change is mirrored to the screen.
  TStrings& Lines() { return lines_; }
  const TStrings& Lines() const { return lines_; }

  // Style.
  bool ReadOnly() const { return read_only_; }
  void SetReadOnly(bool read_only);
  TScrollBars ScrollBars() const { return scroll_bars_; }
  void SetScrollBars(TScrollBars scroll_bars);
  bool WordWrap() const { return word_wrap_; }
  void SetWordWrap(bool word_wrap);
  TAlignment Alignment() const { return alignment_; }
  void SetAlignment(TAlignment alignment);

  bool TakesFocus() const override { return true; }

  // Puts the caret after the last line and scrolls so that the last line
  // shows, as a log's reader wants it; a memo whose window does not exist
  // yet is left as it is. Setting the lines again puts the caret back at
  // the start.
  void ShowEnd();

  // The user changed the text in the native box.
  void UserTextChanged(std::string text);

 protected:
  std::unique_ptr<IControlPeer> MakePeer(IBackend& backend) override { return backend.CreateMemoPeer(*this); }

 private:
  void LinesChanged();

  TStrings lines_;
  bool read_only_ = false;
  TScrollBars scroll_bars_ = TScrollBars::None;
  bool word_wrap_ = true;
  TAlignment alignment_ = TAlignment::LeftJustify;
};

}  // namespace horalink::ui
