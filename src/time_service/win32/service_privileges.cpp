// Every privilege but SeSystemtimePrivilege and SeChangeNotifyPrivilege removed from the service's token.
#include "time_service/win32/service_privileges.h"

#include <windows.h>

#include <vector>

namespace horalink::time_service {
namespace {

// Looks up the two privileges to keep, marks the others as removed in a copy of the token's list,
// and hands that copy back to Windows in one call. Until that call the token is unchanged, so an
// earlier failure leaves it as it was and returns false.
bool SameLuid(const LUID& a, const LUID& b) { return a.LowPart == b.LowPart && a.HighPart == b.HighPart; }

}  // namespace

bool KeepOnlyClockPrivileges() {
  LUID system_time {};
  LUID change_notify {};
  if (!LookupPrivilegeValueW(nullptr, SE_SYSTEMTIME_NAME, &system_time) ||
      !LookupPrivilegeValueW(nullptr, SE_CHANGE_NOTIFY_NAME, &change_notify)) {
    return false;
  }
  HANDLE token = nullptr;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY, &token)) return false;
  DWORD bytes = 0;
  // With no buffer this call fails by design and only stores the size needed in bytes.
  GetTokenInformation(token, TokenPrivileges, nullptr, 0, &bytes);
  std::vector<BYTE> buffer(bytes);
  bool adjusted = false;
  if (bytes != 0 && GetTokenInformation(token, TokenPrivileges, buffer.data(), bytes, &bytes)) {
    auto* privileges = reinterpret_cast<TOKEN_PRIVILEGES*>(buffer.data());
    DWORD kept = 0;
    for (DWORD i = 0; i < privileges->PrivilegeCount; ++i) {
      LUID_AND_ATTRIBUTES& entry = privileges->Privileges[i];
      if (SameLuid(entry.Luid, system_time) || SameLuid(entry.Luid, change_notify)) {
        ++kept;
        continue;
      }
      entry.Attributes = SE_PRIVILEGE_REMOVED;
    }
    // Entries kept keep their attributes; AdjustTokenPrivileges leaves them as they are.
    if (kept == privileges->PrivilegeCount) {
      // Nothing to remove, as when a list of two holds just the kept pair, counts as success
      // without a call.
      adjusted = true;
    } else {
      // AdjustTokenPrivileges can return TRUE with some privileges left unadjusted; only
      // GetLastError tells that apart.
      adjusted = AdjustTokenPrivileges(token, FALSE, privileges, 0, nullptr, nullptr) && GetLastError() == ERROR_SUCCESS;
    }
  }
  CloseHandle(token);
  return adjusted;
}

}  // namespace horalink::time_service
