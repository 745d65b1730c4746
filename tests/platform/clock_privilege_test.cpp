// The right to set the clock, read and used without setting the clock.
#include <gtest/gtest.h>

#include "platform/system_services.h"

#ifdef _WIN32
#include <windows.h>

#include <vector>
#endif

namespace horalink::platform {
namespace {

#ifdef _WIN32

TEST(ClockPrivilege, SequenceRunsWithoutSettingTheClock) {
  auto privilege = CreateClockPrivilege();
  EXPECT_TRUE(privilege->IsNtFamily());
  ASSERT_TRUE(privilege->OpenProcessToken());
  privilege->LookupSystemTimePrivilege();
  EXPECT_TRUE(privilege->EnableSystemTimePrivilege());
  privilege->RestorePrivileges();
  privilege->CloseToken();
}

// Whether the system-time privilege is enabled in this process's token now.
bool SystemTimePrivilegeEnabled() {
  HANDLE token = nullptr;
  if (!::OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return false;
  LUID luid {};
  LookupPrivilegeValueA(nullptr, "SeSystemtimePrivilege", &luid);
  DWORD size = 0;
  GetTokenInformation(token, TokenPrivileges, nullptr, 0, &size);
  std::vector<BYTE> buffer(size);
  bool enabled = false;
  if (GetTokenInformation(token, TokenPrivileges, buffer.data(), size, &size)) {
    const auto* privileges = reinterpret_cast<const TOKEN_PRIVILEGES*>(buffer.data());
    for (DWORD i = 0; i < privileges->PrivilegeCount; ++i) {
      const LUID_AND_ATTRIBUTES& p = privileges->Privileges[i];
      if (p.Luid.LowPart == luid.LowPart && p.Luid.HighPart == luid.HighPart) {
        enabled = (p.Attributes & SE_PRIVILEGE_ENABLED) != 0;
      }
    }
  }
  CloseHandle(token);
  return enabled;
}

// The test runs with the privilege (a process that lacks it is the
// time_privilege tools' test); asking leaves the token as it was, enabled or not.
TEST(ClockPrivilege, CanEnableItAndAskingLeavesTheTokenAsItWas) {
  auto privilege = CreateClockPrivilege();
  const bool before = SystemTimePrivilegeEnabled();
  EXPECT_TRUE(privilege->CanEnableSystemTimePrivilege());
  EXPECT_EQ(SystemTimePrivilegeEnabled(), before);
  ASSERT_TRUE(privilege->OpenProcessToken());
  privilege->LookupSystemTimePrivilege();
  ASSERT_TRUE(privilege->EnableSystemTimePrivilege());
  ASSERT_TRUE(SystemTimePrivilegeEnabled());
  EXPECT_TRUE(privilege->CanEnableSystemTimePrivilege());
  EXPECT_TRUE(SystemTimePrivilegeEnabled());
  privilege->RestorePrivileges();
  privilege->CloseToken();
  EXPECT_EQ(SystemTimePrivilegeEnabled(), before);
}

#else

// Nothing to delegate here: the probe says the privilege is no obstacle.
TEST(ClockPrivilege, NoAccessTokensHere) {
  auto privilege = CreateClockPrivilege();
  EXPECT_FALSE(privilege->IsNtFamily());
  EXPECT_TRUE(privilege->CanEnableSystemTimePrivilege());
}

#endif

}  // namespace
}  // namespace horalink::platform
