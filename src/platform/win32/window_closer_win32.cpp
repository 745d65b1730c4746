// Closing windows by class on Windows: the top-level windows of this desktop
// (EnumWindows, hidden ones too) and the message-only windows, each sent
// WM_CLOSE with PostMessageW so that its program closes it in its own time;
// on request, then waiting for those programs to end.
#include <windows.h>

#include <algorithm>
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

std::vector<HWND> WindowsOfClass(const std::string& class_name) {
  TClassSearch search{win32::Utf8ToWide(class_name), {}};
  EnumWindows(CollectTopLevelWindow, reinterpret_cast<LPARAM>(&search));
  for (HWND window = FindWindowExW(HWND_MESSAGE, nullptr, search.ClassName.c_str(), nullptr); window != nullptr;
       window = FindWindowExW(HWND_MESSAGE, window, search.ClassName.c_str(), nullptr)) {
    search.Found.push_back(window);
  }
  return search.Found;
}

class Win32WindowCloser final : public IWindowCloser {
 public:
  int CloseWindowsOfClass(const std::string& class_name) override {
    int closed = 0;
    for (HWND window : WindowsOfClass(class_name)) {
      if (PostMessageW(window, WM_CLOSE, 0, 0)) ++closed;
    }
    return closed;
  }

  int CloseWindowsOfClassAndWait(const std::string& class_name, int timeout_ms) override {
    // Each owning program once, held open before the request so that its
    // end is seen even when it comes at once.
    std::vector<DWORD> ids;
    std::vector<HANDLE> programs;
    for (HWND window : WindowsOfClass(class_name)) {
      DWORD id = 0;
      GetWindowThreadProcessId(window, &id);
      if (id == 0 || id == GetCurrentProcessId() || std::find(ids.begin(), ids.end(), id) != ids.end()) continue;
      ids.push_back(id);
      if (HANDLE program = OpenProcess(SYNCHRONIZE, FALSE, id)) programs.push_back(program);
    }
    CloseWindowsOfClass(class_name);
    const DWORD deadline = GetTickCount() + static_cast<DWORD>(std::max(timeout_ms, 0));
    int running = 0;
    for (HANDLE program : programs) {
      const DWORD now = GetTickCount();
      const DWORD left = static_cast<LONG>(deadline - now) > 0 ? deadline - now : 0;
      if (WaitForSingleObject(program, left) != WAIT_OBJECT_0) ++running;
      CloseHandle(program);
    }
    return running;
  }
};

}  // namespace

std::unique_ptr<IWindowCloser> CreateWindowCloser() { return std::make_unique<Win32WindowCloser>(); }

}  // namespace horalink::platform
