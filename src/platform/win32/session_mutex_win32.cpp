// Session objects on Windows: mutexes named in the session's Local\ namespace.
#include <windows.h>

#include "platform/session_mutex.h"
#include "platform/win32/text_win32.h"

namespace horalink::platform {
namespace {

std::wstring LocalName(const std::string& name) { return L"Local\\" + win32::Utf8ToWide(name); }

class Win32MutexHold final : public ISessionMutexHold {
 public:
  explicit Win32MutexHold(HANDLE mutex) : mutex_(mutex) {}
  ~Win32MutexHold() override { CloseHandle(mutex_); }
  Win32MutexHold(const Win32MutexHold&) = delete;
  Win32MutexHold& operator=(const Win32MutexHold&) = delete;

 private:
  HANDLE mutex_;
};

class Win32SessionMutexes final : public ISessionMutexes {
 public:
  std::unique_ptr<ISessionMutexHold> TryHold(const std::string& name) override {
    // The object's existence is the hold: whoever created it first holds it
    // until its handle closes. A mutex of that name made by a process with
    // other rights refuses access, and counts as held as well.
    HANDLE mutex = CreateMutexW(nullptr, FALSE, LocalName(name).c_str());
    const DWORD error = GetLastError();
    if (mutex == nullptr) return nullptr;
    if (error == ERROR_ALREADY_EXISTS) {
      CloseHandle(mutex);
      return nullptr;
    }
    return std::make_unique<Win32MutexHold>(mutex);
  }

  bool IsHeld(const std::string& name) override {
    HANDLE mutex = OpenMutexW(SYNCHRONIZE, FALSE, LocalName(name).c_str());
    if (mutex != nullptr) {
      CloseHandle(mutex);
      return true;
    }
    return GetLastError() == ERROR_ACCESS_DENIED;
  }
};

}  // namespace

std::unique_ptr<ISessionMutexes> CreateSessionMutexes() { return std::make_unique<Win32SessionMutexes>(); }

}  // namespace horalink::platform
