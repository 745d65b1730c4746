// TImage: style properties and the click.
#include "ui/image.h"

#include "ui/application.h"

namespace horalink::ui {

TImage::TImage(TContainer& parent, std::string name) : TControl(parent, std::move(name)) {
  AttachToExistingWindow();
}

void TImage::SetPicture(const TIcon& picture) {
  if (picture != picture_) {
    picture_ = picture;
    StyleChanged();
  }
}

void TImage::SetCursor(TCursor cursor) {
  if (cursor != cursor_) {
    cursor_ = cursor;
    StyleChanged();
  }
}

void TImage::SetHint(std::string hint) {
  if (hint != hint_) {
    hint_ = std::move(hint);
    StyleChanged();
  }
}

void TImage::SetShowHint(bool show_hint) {
  if (show_hint != show_hint_) {
    show_hint_ = show_hint;
    StyleChanged();
  }
}

void TImage::UserClick() {
  Application().RunEvent([&] {
    if (OnClick) {
      OnClick(*this);
    }
  });
}

}  // namespace horalink::ui
