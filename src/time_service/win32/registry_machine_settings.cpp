// The time service's settings from HKEY_LOCAL_MACHINE, group policy's key first: each value of its own type only.
#include "time_service/win32/registry_machine_settings.h"

#include <windows.h>

#include <optional>
#include <string>

#include "platform/win32/text_win32.h"

namespace horalink::time_service {
namespace {

// A list longer than this is not an administrator's list of servers; it is
// read as an empty list, which allows nothing (and, under group policy's
// key, still stands in for the own key's).
constexpr DWORD kMaxListBytes = 64 * 1024;

// The REG_SZ value; nothing when it is missing or of another type, empty
// when it is too long (a list present but unreadable allows nothing).
std::optional<std::string> ReadList(const std::wstring& key, const std::wstring& value) {
  DWORD bytes = 0;
  // REG_SZ only: a value of any other type (REG_MULTI_SZ, ...) reads as
  // missing; RRF_NOEXPAND keeps a REG_EXPAND_SZ from passing as REG_SZ once expanded.
  constexpr DWORD kFlags = RRF_RT_REG_SZ | RRF_NOEXPAND;
  if (RegGetValueW(HKEY_LOCAL_MACHINE, key.c_str(), value.c_str(), kFlags, nullptr, nullptr, &bytes) !=
      ERROR_SUCCESS) {
    return std::nullopt;
  }
  if (bytes > kMaxListBytes) return std::string();
  std::wstring text(bytes / sizeof(wchar_t) + 1, L'\0');
  bytes = static_cast<DWORD>(text.size() * sizeof(wchar_t));
  if (RegGetValueW(HKEY_LOCAL_MACHINE, key.c_str(), value.c_str(), kFlags, nullptr, text.data(), &bytes) !=
      ERROR_SUCCESS) {
    return std::string();  // changed between the two reads, or gone: allow nothing this time
  }
  // RegGetValueW ends the text with a NUL; the text stops at the first one.
  text.resize(text.find(L'\0') == std::wstring::npos ? text.size() : text.find(L'\0'));
  return platform::win32::WideToUtf8(text);
}

// The REG_DWORD value; nothing when it is missing or of another type.
std::optional<uint32_t> ReadDword(const std::wstring& key, const std::wstring& value) {
  DWORD data = 0;
  DWORD bytes = sizeof data;
  if (RegGetValueW(HKEY_LOCAL_MACHINE, key.c_str(), value.c_str(), RRF_RT_REG_DWORD, nullptr, &data, &bytes) !=
      ERROR_SUCCESS) {
    return std::nullopt;
  }
  return data;
}

// The four values under one key (a missing key has none of them).
TStoredMachineValues ReadStored(const std::string& key_path) {
  const std::wstring key = platform::win32::Utf8ToWide(key_path);
  TStoredMachineValues values;
  values.AllowedServers = ReadList(key, platform::win32::Utf8ToWide(time_service_link::kAllowedServersValue));
  values.AllowLocalServers = ReadDword(key, platform::win32::Utf8ToWide(time_service_link::kAllowLocalServersValue));
  values.MaxCorrectionSeconds = ReadDword(key, platform::win32::Utf8ToWide(time_service_link::kMaxCorrectionSecondsValue));
  values.MaxUnconfirmedCorrectionSeconds =
      ReadDword(key, platform::win32::Utf8ToWide(time_service_link::kMaxUnconfirmedCorrectionSecondsValue));
  return values;
}

}  // namespace

TMachineSettings TRegistryMachineSettings::Read() {
  return CombineMachineSettings(ReadStored(group_policy_key_), ReadStored(key_));
}

}  // namespace horalink::time_service
