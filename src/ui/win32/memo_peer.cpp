// The peer of a TMemo.
#include "ui/win32/memo_peer.h"

namespace horalink::ui::win32 {

// Shows the memo in a multi-line edit control whose styles are derived from the model, and reports
// the user's changes back to it. OnCommand ignores changes made while the program sets the text,
// and passes on text that differs from the model's.
TMemoPeer::TMemoPeer(TWin32Backend& backend, TMemo& memo) : TControlPeer(backend, memo), memo_(memo) { Create(); }

DWORD TMemoPeer::Style() const {
  DWORD style = WS_TABSTOP | ES_MULTILINE | ES_WANTRETURN | ES_AUTOVSCROLL;
  if (memo_.ReadOnly()) style |= ES_READONLY;
  switch (memo_.Alignment()) {
    case TAlignment::Center:
      style |= ES_CENTER;
      break;
    case TAlignment::RightJustify:
      style |= ES_RIGHT;
      break;
    case TAlignment::LeftJustify:
      break;
  }
  const TScrollBars bars = memo_.ScrollBars();
  if (bars == TScrollBars::Vertical || bars == TScrollBars::Both) style |= WS_VSCROLL;
  if (bars == TScrollBars::Horizontal || bars == TScrollBars::Both) style |= WS_HSCROLL;
  // Lines wrap at the right edge unless they may scroll sideways.
  if (!memo_.WordWrap() || (style & WS_HSCROLL) != 0) style |= ES_AUTOHSCROLL;
  return style;
}

void TMemoPeer::ShowEnd() {
  const auto end = static_cast<WPARAM>(GetWindowTextLengthW(Handle()));
  // An empty selection at the text's length puts the caret at the end; the next message scrolls it
  // into view.
  SendMessageW(Handle(), EM_SETSEL, end, static_cast<LPARAM>(end));
  SendMessageW(Handle(), EM_SCROLLCARET, 0, 0);
}

void TMemoPeer::OnCommand(WORD code) {
  if (code != EN_CHANGE || SettingText()) return;
  std::string text = CurrentText();
  // Equal text is not reported, so a notification without a real change does not reach the model.
  if (text != memo_.WindowText()) memo_.UserTextChanged(std::move(text));
}

}  // namespace horalink::ui::win32
