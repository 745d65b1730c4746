// TMemo: lines mirrored as text, and style properties.
#include "ui/memo.h"

namespace horalink::ui {

// Keeps lines_ and the control's text in step: a change by the program comes through the callback
// to LinesChanged, one by the user through UserTextChanged.
TMemo::TMemo(TContainer& parent, std::string name)
    : TControl(parent, std::move(name)), lines_([this] { LinesChanged(); }) {
  SetTabStop(true);
  AttachToExistingWindow();
}

void TMemo::LinesChanged() { ChangeText(lines_.Text()); }

void TMemo::UserTextChanged(std::string text) {
  // Must come first, because the next line moves the text away.
  lines_.TakeUserText(text);
  TakeUserText(std::move(text));
}

void TMemo::ShowEnd() {
  if (Peer() != nullptr) {
    // The cast holds because MakePeer takes its peer from CreateMemoPeer, which returns an
    // IMemoPeer.
    static_cast<IMemoPeer*>(Peer())->ShowEnd();
  }
}

void TMemo::SetReadOnly(bool read_only) { SetStyleProperty(read_only_, read_only); }

void TMemo::SetScrollBars(TScrollBars scroll_bars) { SetStyleProperty(scroll_bars_, scroll_bars); }

void TMemo::SetWordWrap(bool word_wrap) { SetStyleProperty(word_wrap_, word_wrap); }

void TMemo::SetAlignment(TAlignment alignment) { SetStyleProperty(alignment_, alignment); }

}  // namespace horalink::ui
