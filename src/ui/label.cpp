// TLabel: style properties and the measured size.
#include "ui/label.h"

namespace horalink::ui {

TLabel::TLabel(TContainer& parent, std::string name) : TControl(parent, std::move(name)) {
  AttachToExistingWindow();
}

void TLabel::SetAutoSize(bool auto_size) {
  if (auto_size != auto_size_) {
    auto_size_ = auto_size;
    StyleChanged();
  }
}

void TLabel::SetAlignment(TAlignment alignment) {
  if (alignment != alignment_) {
    alignment_ = alignment;
    StyleChanged();
  }
}

void TLabel::SetWordWrap(bool word_wrap) {
  if (word_wrap != word_wrap_) {
    word_wrap_ = word_wrap;
    StyleChanged();
  }
}

void TLabel::AutoSizeMeasured(const TSize& size) {
  if (auto_size_) {
    // The peer has sized its window already; only the model follows.
    SetMeasuredSize(size);
  }
}

}  // namespace horalink::ui
