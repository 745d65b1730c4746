// Closing windows by class on Windows: the top-level windows of this desktop
// (EnumWindows, hidden ones too) and the message-only windows, each sent
// WM_CLOSE with PostMessageW so that its program closes it in its own time.
#include <windows.h>

#include <memory>
#include <vector>

#include "platform/win32/text_win32.h"
#include "platform/window_closer.h"

namespace horalink::platform {
namespace {

struct TClassSearch {
  std::wstring ClassName;
  std::vector<HWND> Found;
};

bool HasClass(HWND window, const std::wstring& class_name) {
  wchar_t name[256] = {};
  const int length = GetClassNameW(window, name, 256);
  return length > 0 && lstrcmpiW(name, class_name.c_str()) == 0;
}

BOOL CALLBACK CollectTopLevelWindow(HWND window, LPARAM search_address) {
  auto* search = reinterpret_cast<TClassSearch*>(search_address);
  if (HasClass(window, search->ClassName)) search->Found.push_back(window);
  return TRUE;
}

class Win32WindowCloser final : public IWindowCloser {
 public:
  int CloseWindowsOfClass(const std::string& class_name) override {
    TClassSearch search{win32::Utf8ToWide(class_name), {}};
    EnumWindows(CollectTopLevelWindow, reinterpret_cast<LPARAM>(&search));
    for (HWND window = FindWindowExW(HWND_MESSAGE, nullptr, search.ClassName.c_str(), nullptr); window != nullptr;
         window = FindWindowExW(HWND_MESSAGE, window, search.ClassName.c_str(), nullptr)) {
      search.Found.push_back(window);
    }
    int closed = 0;
    for (HWND window : search.Found) {
      if (PostMessageW(window, WM_CLOSE, 0, 0)) ++closed;
    }
    return closed;
  }
};

}  // namespace

std::unique_ptr<IWindowCloser> CreateWindowCloser() { return std::make_unique<Win32WindowCloser>(); }

}  // namespace horalink::platform
