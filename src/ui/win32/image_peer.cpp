// The peer of a TImage.
#include "ui/win32/image_peer.h"

#include <commctrl.h>

#include "platform/win32/text_win32.h"
#include "ui/win32/dpi.h"
#include "ui/win32/win32_backend.h"

namespace horalink::ui::win32 {

// Shows an icon from the backend's cache in a static control and gives it a click, a help pointer
// and a tooltip. ReadDetails sets the icon at the window's DPI and then rebuilds the tooltip from
// the model's hint.
TImagePeer::TImagePeer(TWin32Backend& backend, TImage& image) : TControlPeer(backend, image), image_(image) {
  Create();
}

TImagePeer::~TImagePeer() {
  // The tooltip is owned by the form's window, not by the image's, so it would outlive the image
  // if not destroyed here.
  if (tooltip_ != nullptr) DestroyWindow(tooltip_);
}

void TImagePeer::OnCommand(WORD code) {
  if (code == STN_CLICKED) image_.UserClick();
}

void TImagePeer::ReadDetails() {
  const TIcon& picture = image_.Picture();
  // A picture of size 16 at 144 DPI is asked for at 24 pixels. The icon still belongs to the
  // cache.
  HICON icon = Backend().Icons().Get(picture.ResourceName, Scale(picture.Size, Dpi()));
  SendMessageW(Handle(), STM_SETICON, reinterpret_cast<WPARAM>(icon), 0);
  MakeTooltip();
}

void TImagePeer::MakeTooltip() {
  // The old tooltip goes first, so a hint that was switched off or emptied leaves none behind.
  if (tooltip_ != nullptr) {
    DestroyWindow(tooltip_);
    tooltip_ = nullptr;
  }
  if (!image_.ShowHint() || image_.Hint().empty()) return;
  HWND form = GetAncestor(Handle(), GA_ROOT);
  tooltip_ = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX,
                             CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, form, nullptr,
                             Backend().Instance(), nullptr);
  if (tooltip_ == nullptr) return;
  SendMessageW(tooltip_, WM_SETFONT, reinterpret_cast<WPARAM>(Font()), FALSE);
  std::wstring hint = platform::win32::Utf8ToWide(image_.Hint());
  TTTOOLINFOW tool{};
  tool.cbSize = sizeof(tool);
  // The tool is named by its window handle, and the tooltip watches that window's mouse messages
  // itself.
  tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
  tool.hwnd = GetParent(Handle());
  tool.uId = reinterpret_cast<UINT_PTR>(Handle());
  tool.lpszText = hint.data();
  SendMessageW(tooltip_, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
}

bool TImagePeer::OnMessage(UINT message, WPARAM /*w_param*/, LPARAM /*l_param*/, LRESULT& result) {
  if (message == WM_SETCURSOR && image_.Cursor() == TCursor::Help) {
    SetCursor(LoadCursorW(nullptr, IDC_HELP));
    // TRUE ends the handling, so the pointer set here is not replaced.
    result = TRUE;
    return true;
  }
  return false;
}

}  // namespace horalink::ui::win32
