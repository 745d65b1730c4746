// The allowed-servers list from HKEY_LOCAL_MACHINE: RegGetValueW, REG_SZ only.
#include "time_service/win32/registry_allowed_servers.h"

#include <windows.h>

#include <string>

#include "platform/time_service_protocol.h"
#include "platform/win32/text_win32.h"

namespace horalink::time_service {
namespace {

// A list longer than this is not an administrator's list of servers; it is
// read as no list at all, which allows nothing.
constexpr DWORD kMaxListBytes = 64 * 1024;

}  // namespace

std::string TRegistryAllowedServers::ReadAllowedServers() {
  const std::wstring key = platform::win32::Utf8ToWide(platform::kTimeServicePolicyKey);
  const std::wstring value = platform::win32::Utf8ToWide(platform::kAllowedServersValue);
  DWORD bytes = 0;
  // REG_SZ only: a value of any other type (REG_MULTI_SZ, ...) reads as
  // missing; RRF_NOEXPAND keeps a REG_EXPAND_SZ from passing as REG_SZ once expanded.
  constexpr DWORD kFlags = RRF_RT_REG_SZ | RRF_NOEXPAND;
  if (RegGetValueW(HKEY_LOCAL_MACHINE, key.c_str(), value.c_str(), kFlags, nullptr, nullptr, &bytes) !=
          ERROR_SUCCESS ||
      bytes > kMaxListBytes) {
    return {};
  }
  std::wstring text(bytes / sizeof(wchar_t) + 1, L'\0');
  bytes = static_cast<DWORD>(text.size() * sizeof(wchar_t));
  if (RegGetValueW(HKEY_LOCAL_MACHINE, key.c_str(), value.c_str(), kFlags, nullptr, text.data(), &bytes) !=
      ERROR_SUCCESS) {
    return {};  // changed between the two reads, or gone: allow nothing this time
  }
  // RegGetValueW ends the text with a NUL; the text stops at the first one.
  text.resize(text.find(L'\0') == std::wstring::npos ? text.size() : text.find(L'\0'));
  return platform::win32::WideToUtf8(text);
}

}  // namespace horalink::time_service
