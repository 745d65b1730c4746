// TImage: a picture on a form, with its own mouse pointer, tooltip and click.
#pragma once

#include "ui/control.h"

namespace horalink::ui {

class TImage : public TControl {
 public:
  TImage(TContainer& parent, std::string name);

  // Style: the icon shown, the pointer over it, and its tooltip.
  const TIcon& Picture() const { return picture_; }
  void SetPicture(const TIcon& picture);
  TCursor Cursor() const { return cursor_; }
  void SetCursor(TCursor cursor);
  const std::string& Hint() const { return hint_; }
  void SetHint(std::string hint);
  // Whether the tooltip is shown, whatever the form's own setting.
  bool ShowHint() const { return show_hint_; }
  void SetShowHint(bool show_hint);

  TNotifyEvent OnClick;

  // The user clicked the picture.
  void UserClick();

 protected:
  std::unique_ptr<IControlPeer> MakePeer(IBackend& backend) override { return backend.CreateImagePeer(*this); }

 private:
  TIcon picture_;
  TCursor cursor_ = TCursor::Default;
  std::string hint_;
  bool show_hint_ = false;
};

}  // namespace horalink::ui
