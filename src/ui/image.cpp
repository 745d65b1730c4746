// TImage: style properties and the click.
#include "ui/image.h"

#include "ui/application.h"

namespace horalink::ui {

// Hands each style change to SetStyleProperty with the field it concerns, and runs a click as an
// application event.
TImage::TImage(TContainer& parent, std::string name) : TControl(parent, std::move(name)) {
  // Called here and not in the base, whose constructor could not yet reach this class's MakePeer.
  AttachToExistingWindow();
}

void TImage::SetPicture(const TIcon& picture) { SetStyleProperty(picture_, picture); }

void TImage::SetCursor(TCursor cursor) { SetStyleProperty(cursor_, cursor); }

void TImage::SetHint(std::string hint) { SetStyleProperty(hint_, std::move(hint)); }

void TImage::SetShowHint(bool show_hint) { SetStyleProperty(show_hint_, show_hint); }

void TImage::UserClick() {
  Application().RunEvent([&] {
    if (OnClick) {
      OnClick(*this);
    }
  });
}

}  // namespace horalink::ui
