// TStaticText: style properties.
#include "ui/static_text.h"

namespace horalink::ui {

TStaticText::TStaticText(TContainer& parent, std::string name) : TControl(parent, std::move(name)) {
  AttachToExistingWindow();
}

void TStaticText::SetAlignment(TAlignment alignment) {
  if (alignment != alignment_) {
    alignment_ = alignment;
    StyleChanged();
  }
}

}  // namespace horalink::ui
