// One copy per session on Windows: a mutex named in the session's own
// namespace ("Local\"), held by the first copy until it ends, and its window
// found by class and activated.
#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/single_instance.h"
#include "platform/win32/text_win32.h"

namespace horalink::platform {
namespace {

std::wstring SessionName(const std::string& name) { return L"Local\\" + win32::Utf8ToWide(name); }

class Win32SingleInstance final : public ISingleInstance {
 public:
  ~Win32SingleInstance() override {
    for (HANDLE handle : held_) CloseHandle(handle);
  }

  bool Claim(const std::string& name) override {
    HANDLE mutex = CreateMutexW(nullptr, FALSE, SessionName(name).c_str());
    // Another copy made it; or made it with rights this process lacks (an
    // elevated copy), which leaves no handle at all.
    const DWORD error = GetLastError();
    if (mutex == nullptr) return false;
    if (error == ERROR_ALREADY_EXISTS) {
      bool ours = false;
      for (const std::wstring& claimed : names_) ours = ours || claimed == SessionName(name);
      if (!ours) {
        CloseHandle(mutex);
        return false;
      }
    }
    held_.push_back(mutex);
    names_.push_back(SessionName(name));
    return true;
  }

  bool Held(const std::string& name) override {
    HANDLE mutex = OpenMutexW(SYNCHRONIZE, FALSE, SessionName(name).c_str());
    if (mutex != nullptr) {
      CloseHandle(mutex);
      return true;
    }
    // Denied, or the name is an object of another kind: someone holds it.
    const DWORD error = GetLastError();
    return error == ERROR_ACCESS_DENIED || error == ERROR_INVALID_HANDLE;
  }

  bool BringToFront(const std::string& window_class) override {
    HWND window = FindWindowW(win32::Utf8ToWide(window_class).c_str(), nullptr);
    if (window == nullptr) return false;
    if (IsIconic(window)) ShowWindow(window, SW_RESTORE);
    // A box or the About window the first copy has open takes the input.
    HWND popup = GetLastActivePopup(window);
    SetForegroundWindow(popup != nullptr ? popup : window);
    return true;
  }

 private:
  std::vector<HANDLE> held_;
  std::vector<std::wstring> names_;
};

}  // namespace

std::unique_ptr<ISingleInstance> CreateSingleInstance() { return std::make_unique<Win32SingleInstance>(); }

}  // namespace horalink::platform
