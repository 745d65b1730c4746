// TMemo: lines mirrored as text, and style properties.
#include "ui/memo.h"

namespace horalink::ui {

TMemo::TMemo(TContainer& parent, std::string name)
    : TControl(parent, std::move(name)), lines_([this] { LinesChanged(); }) {
  SetTabStop(true);
  AttachToExistingWindow();
}

void TMemo::LinesChanged() { ChangeText(lines_.Text()); }

void TMemo::UserTextChanged(std::string text) {
  lines_.TakeUserText(text);
  TakeUserText(std::move(text));
}

void TMemo::SetReadOnly(bool read_only) {
  if (read_only != read_only_) {
    read_only_ = read_only;
    StyleChanged();
  }
}

void TMemo::SetScrollBars(TScrollBars scroll_bars) {
  if (scroll_bars != scroll_bars_) {
    scroll_bars_ = scroll_bars;
    StyleChanged();
  }
}

void TMemo::SetWordWrap(bool word_wrap) {
  if (word_wrap != word_wrap_) {
    word_wrap_ = word_wrap;
    StyleChanged();
  }
}

void TMemo::SetAlignment(TAlignment alignment) {
  if (alignment != alignment_) {
    alignment_ = alignment;
    StyleChanged();
  }
}

}  // namespace horalink::ui
