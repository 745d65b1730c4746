// TLabel: style properties and the measured size.
#include "ui/label.h"

#include "ui/application.h"

namespace horalink::ui {

TLabel::TLabel(TContainer& parent, std::string name) : TControl(parent, std::move(name)) {
  AttachToExistingWindow();
}

void TLabel::SetAutoSize(bool auto_size) { SetStyleProperty(auto_size_, auto_size); }

void TLabel::SetAlignment(TAlignment alignment) { SetStyleProperty(alignment_, alignment); }

void TLabel::SetWordWrap(bool word_wrap) { SetStyleProperty(word_wrap_, word_wrap); }

void TLabel::SetCursor(TCursor cursor) { SetStyleProperty(cursor_, cursor); }

void TLabel::UserClick() {
  Application().RunEvent([&] {
    if (OnClick) {
      OnClick(*this);
    }
  });
}

void TLabel::AutoSizeMeasured(const TSize& size) {
  if (auto_size_) {
    // The peer has sized its window already; only the model follows.
    SetMeasuredSize(size);
  }
}

}  // namespace horalink::ui
