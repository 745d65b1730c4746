// The peer of a TEdit.
#include "ui/win32/edit_peer.h"

#include <commctrl.h>

namespace horalink::ui::win32 {

// Lets the model see each typed character before the edit control does, and tells it when the user
// has changed the text. OnMessage holds back WM_CHAR and passes on what the model's hook allows.
// The control's change notification then reaches OnCommand, which compares the control's text with
// the model's and reports a difference.
TEditPeer::TEditPeer(TWin32Backend& backend, TEdit& edit) : TControlPeer(backend, edit), edit_(edit) { Create(); }

void TEditPeer::SetMaxLength(int max_length) {
  // The limit applies to typing and pasting; text the program sets is kept whole.
  SendMessageW(Handle(), EM_LIMITTEXT, max_length > 0 ? static_cast<WPARAM>(max_length) : 0, 0);
}

void TEditPeer::OnCommand(WORD code) {
  if (code != EN_CHANGE || SettingText()) return;
  std::string text = CurrentText();
  if (text != edit_.Text()) edit_.UserTextChanged(std::move(text));
}

bool TEditPeer::OnMessage(UINT message, WPARAM w_param, LPARAM l_param, LRESULT& result) {
  if (message != WM_CHAR) return false;
  result = 0;
  const auto unit = static_cast<wchar_t>(w_param);
  char32_t key = unit;
  if (unit >= 0xD800 && unit <= 0xDBFF) {
    pending_high_surrogate_ = unit;  // the character comes with the next unit
    return true;
  }
  if (unit >= 0xDC00 && unit <= 0xDFFF && pending_high_surrogate_ != 0) {
    // The two halves make one character: 0xD83D and 0xDE00 give 0x10000 + 0xF400 + 0x200 =
    // 0x1F600.
    key = 0x10000 + ((static_cast<char32_t>(pending_high_surrogate_) - 0xD800) << 10) + (unit - 0xDC00);
  }
  // A high half not followed by a low one is dropped here, so it cannot join a later character.
  pending_high_surrogate_ = 0;
  const char32_t allowed = edit_.UserKeyPress(key);
  // Zero swallows the key, and the hook may have left the peer without a window.
  if (allowed == 0 || Handle() == nullptr) return true;
  if (allowed > 0xFFFF) {
    const char32_t v = allowed - 0x10000;
    // DefSubclassProc goes past this handler, so the hook is not asked twice.
    DefSubclassProc(Handle(), WM_CHAR, 0xD800 + (v >> 10), l_param);
    DefSubclassProc(Handle(), WM_CHAR, 0xDC00 + (v & 0x3FF), l_param);
  } else {
    DefSubclassProc(Handle(), WM_CHAR, allowed, l_param);
  }
  return true;
}

}  // namespace horalink::ui::win32
