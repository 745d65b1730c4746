// Modal message boxes that carry their style flags on their window.
#include "ui/win32/message_box.h"

#include "platform/win32/text_win32.h"
#include "ui/win32/automation_name.h"

namespace horalink::ui::win32 {
namespace {

// The box being opened on this thread. A CBT hook gets no context of its
// own, so the one call in progress is found here; a box opened from inside
// another box's loop puts its own call here and restores the outer one.
struct TOpeningBox {
  uint32_t Flags = 0;
  HHOOK Hook = nullptr;
  bool Marked = false;
};
thread_local TOpeningBox* opening_box = nullptr;

// Marks the first dialog window made during the call with the box's flags.
LRESULT CALLBACK MarkMessageBox(int code, WPARAM w_param, LPARAM l_param) noexcept {
  TOpeningBox* box = opening_box;
  if (box == nullptr) return CallNextHookEx(nullptr, code, w_param, l_param);
  if (code == HCBT_CREATEWND && !box->Marked) {
    auto* window = reinterpret_cast<HWND>(w_param);
    wchar_t name[16] = {};
    GetClassNameW(window, name, 16);
    if (lstrcmpW(name, L"#32770") == 0) {
      SetPropW(window, kMessageBoxFlagsProperty, reinterpret_cast<HANDLE>(static_cast<ULONG_PTR>(box->Flags)));
      box->Marked = true;
    }
  }
  return CallNextHookEx(box->Hook, code, w_param, l_param);
}

}  // namespace

int ShowMessageBox(HWND owner, const std::string& text, const std::string& caption, uint32_t flags) {
  TOpeningBox box{flags, nullptr, false};
  TOpeningBox* outer = opening_box;
  opening_box = &box;
  box.Hook = SetWindowsHookExW(WH_CBT, &MarkMessageBox, nullptr, GetCurrentThreadId());
  const int answer = MessageBoxW(owner, platform::win32::Utf8ToWide(text).c_str(),
                                 platform::win32::Utf8ToWide(caption).c_str(), flags);
  if (box.Hook != nullptr) UnhookWindowsHookEx(box.Hook);
  opening_box = outer;
  return answer;
}

}  // namespace horalink::ui::win32
