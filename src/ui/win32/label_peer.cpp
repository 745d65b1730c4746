// The peer of a TLabel.
#include "ui/win32/label_peer.h"

#include "platform/win32/text_win32.h"
#include "ui/win32/dpi.h"

#include "ui/win32/static_style.h"

namespace horalink::ui::win32 {

TLabelPeer::TLabelPeer(TWin32Backend& backend, TLabel& label) : TControlPeer(backend, label), label_(label) {
  Create();
}

DWORD TLabelPeer::Style() const {
  // Only a label to click takes the mouse; the others let it through to what lies below.
  const DWORD notify = label_.Cursor() == TCursor::Default ? 0 : SS_NOTIFY;
  return StaticAlignmentStyle(label_.Alignment(), label_.WordWrap()) | notify;
}

void TLabelPeer::OnCommand(WORD code) {
  if (code == STN_CLICKED) label_.UserClick();
}

bool TLabelPeer::OnMessage(UINT message, WPARAM /*w_param*/, LPARAM /*l_param*/, LRESULT& result) {
  if (message != WM_SETCURSOR) return false;
  switch (label_.Cursor()) {
    case TCursor::Default:
      return false;
    case TCursor::Help:
      SetCursor(LoadCursorW(nullptr, IDC_HELP));
      break;
    case TCursor::Hand:
      SetCursor(LoadCursorW(nullptr, IDC_HAND));
      break;
  }
  result = TRUE;
  return true;
}

RECT TLabelPeer::PixelBounds() const {
  RECT bounds = TControlWindow::PixelBounds();
  if (label_.AutoSize()) {
    bounds.right = bounds.left + measured_.cx;
    bounds.bottom = bounds.top + measured_.cy;
  }
  return bounds;
}

void TLabelPeer::TextOrFontApplied() {
  if (!label_.AutoSize() || Handle() == nullptr) return;
  // The text as the static control draws it: "&" marks, and wrapped at the
  // label's width when WordWrap is on.
  const unsigned dpi = Dpi();
  std::wstring text = platform::win32::Utf8ToWide(label_.Caption());
  if (text.empty()) text = L" ";
  HDC dc = GetDC(Handle());
  HGDIOBJ old_font = SelectObject(dc, Font());
  RECT area{0, 0, label_.WordWrap() ? Scale(label_.Width(), dpi) : 0, 0};
  DrawTextW(dc, text.c_str(), -1, &area, DT_CALCRECT | DT_EXPANDTABS | (label_.WordWrap() ? DT_WORDBREAK : 0));
  SelectObject(dc, old_font);
  ReleaseDC(Handle(), dc);
  measured_ = SIZE{area.right - area.left, area.bottom - area.top};
  // A wrapped label keeps its width and takes the height of its lines.
  if (label_.WordWrap()) measured_.cx = Scale(label_.Width(), dpi);
  if (label_.Caption().empty() && !label_.WordWrap()) measured_.cx = 0;
  label_.AutoSizeMeasured(TSize{Unscale(measured_.cx, dpi), Unscale(measured_.cy, dpi)});
  ApplyPixelBounds();
}

}  // namespace horalink::ui::win32
