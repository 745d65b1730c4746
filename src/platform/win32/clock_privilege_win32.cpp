// The right to set the clock on Windows: the process token's system-time privilege.
#include <windows.h>

#include <memory>

#include "platform/system_services.h"

namespace horalink::platform {
namespace {

class Win32ClockPrivilege final : public IClockPrivilege {
 public:
  Win32ClockPrivilege() {
    // GetVersionExA is deprecated but still tells the platform family,
    // which is all that is asked of it.
    OSVERSIONINFOA info {};
    info.dwOSVersionInfoSize = sizeof info;
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    nt_family_ = GetVersionExA(&info) && info.dwPlatformId == VER_PLATFORM_WIN32_NT;
#pragma GCC diagnostic pop
  }

  ~Win32ClockPrivilege() override { CloseToken(); }

  bool IsNtFamily() override { return nt_family_; }

  bool OpenProcessToken() override {
    CloseToken();
    return ::OpenProcessToken(GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY, &token_) != 0;
  }

  void LookupSystemTimePrivilege() override {
    // When the look-up fails the identifier stays zero, and enabling it fails.
    luid_ = LUID {};
    LookupPrivilegeValueA(nullptr, "SeSystemtimePrivilege", &luid_);
  }

  bool EnableSystemTimePrivilege() override {
    TOKEN_PRIVILEGES wanted {};
    wanted.PrivilegeCount = 1;
    wanted.Privileges[0].Luid = luid_;
    wanted.Privileges[0].Attributes = SE_PRIVILEGE_ENABLED;
    DWORD returned = 0;
    previous_ = TOKEN_PRIVILEGES {};
    return AdjustTokenPrivileges(token_, FALSE, &wanted, sizeof previous_, &previous_, &returned) != 0;
  }

  void RestorePrivileges() override { AdjustTokenPrivileges(token_, FALSE, &previous_, 0, nullptr, nullptr); }

  void CloseToken() override {
    if (token_ != nullptr) CloseHandle(token_);
    token_ = nullptr;
  }

  bool CanEnableSystemTimePrivilege() override {
    if (!nt_family_) return true;
    // A token of its own, so a sequence of the calls above in progress is not disturbed.
    HANDLE token = nullptr;
    if (!::OpenProcessToken(GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY, &token)) return false;
    TOKEN_PRIVILEGES wanted {};
    wanted.PrivilegeCount = 1;
    wanted.Privileges[0].Attributes = SE_PRIVILEGE_ENABLED;
    bool granted = false;
    if (LookupPrivilegeValueA(nullptr, "SeSystemtimePrivilege", &wanted.Privileges[0].Luid)) {
      TOKEN_PRIVILEGES previous {};
      DWORD returned = 0;
      // AdjustTokenPrivileges succeeds even when it assigned nothing;
      // ERROR_NOT_ALL_ASSIGNED is then the only sign that the token lacks it.
      const BOOL adjusted = AdjustTokenPrivileges(token, FALSE, &wanted, sizeof previous, &previous, &returned);
      granted = adjusted && GetLastError() != ERROR_NOT_ALL_ASSIGNED;
      if (adjusted) AdjustTokenPrivileges(token, FALSE, &previous, 0, nullptr, nullptr);
    }
    CloseHandle(token);
    return granted;
  }

 private:
  bool nt_family_ = false;
  HANDLE token_ = nullptr;
  LUID luid_ {};
  TOKEN_PRIVILEGES previous_ {};
};

}  // namespace

std::unique_ptr<IClockPrivilege> CreateClockPrivilege() { return std::make_unique<Win32ClockPrivilege>(); }

}  // namespace horalink::platform
