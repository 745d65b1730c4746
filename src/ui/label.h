// TLabel: a text on a form, sized to its text or fixed, aligned, wrapped;
// one with a pointer of its own is one to click.
#pragma once

#include "ui/control.h"

namespace horalink::ui {

class TLabel : public TControl {
 public:
  TLabel(TContainer& parent, std::string name);

  const std::string& Caption() const { return StoredText(); }
  void SetCaption(std::string caption) { ChangeText(std::move(caption)); }

  // Style: the label's size follows its text (the backend measures it).
  bool AutoSize() const { return auto_size_; }
  void SetAutoSize(bool auto_size);
  TAlignment Alignment() const { return alignment_; }
  void SetAlignment(TAlignment alignment);
  // Wraps the text at word boundaries within the label's width.
  bool WordWrap() const { return word_wrap_; }
  void SetWordWrap(bool word_wrap);
  // The pointer over it; any but the default makes the label take clicks.
  TCursor Cursor() const { return cursor_; }
  void SetCursor(TCursor cursor);

  // A click on a label with a pointer of its own.
  TNotifyEvent OnClick;
  // The user clicked the label.
  void UserClick();

  // The peer of an auto-sized label measured its text; the size becomes the label's.
  void AutoSizeMeasured(const TSize& size);

 protected:
  std::unique_ptr<IControlPeer> MakePeer(IBackend& backend) override { return backend.CreateLabelPeer(*this); }

 private:
  bool auto_size_ = true;
  TAlignment alignment_ = TAlignment::LeftJustify;
  bool word_wrap_ = false;
  TCursor cursor_ = TCursor::Default;
};

}  // namespace horalink::ui
