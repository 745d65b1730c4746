// The service's settings as read from the registry under Wine: each value of its own type only, else its
// default; group policy's key first.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "time_service/win32/registry_machine_settings.h"

namespace horalink::time_service {
namespace {

// One value as a test writes it: name, type and raw bytes.
struct TValue {
  const wchar_t* Name;
  // Set apart from Data on purpose, so that a row can store the bytes of one type under the label
  // of another, such as Dword(1) as REG_BINARY.
  DWORD Type;
  std::vector<BYTE> Data;
};

std::vector<BYTE> Text(const std::wstring& text) {
  const auto* bytes = reinterpret_cast<const BYTE*>(text.c_str());
  // The + 1 takes in the terminating zero, which REG_SZ data should include: L"1" becomes four
  // bytes with Windows' two-byte wchar_t, and an empty text still gives two. The braces choose the
  // vector's iterator range constructor, as pointers cannot be BYTE elements.
  return {bytes, bytes + (text.size() + 1) * sizeof(wchar_t)};
}
std::vector<BYTE> Dword(DWORD value) {
  const auto* bytes = reinterpret_cast<const BYTE*>(&value);
  return {bytes, bytes + sizeof value};
}
std::vector<BYTE> Qword(ULONGLONG value) {
  const auto* bytes = reinterpret_cast<const BYTE*>(&value);
  return {bytes, bytes + sizeof value};
}

// Two keys of this test's own under HKEY_LOCAL_MACHINE, the service's and
// group policy's, removed at the end.
class RegistrySettingsTest : public ::testing::Test {
 protected:
  // The process id keeps two test runs at the same time from deleting each other's keys.
  const std::string key_ = "SOFTWARE\\Horalink settings test " + std::to_string(GetCurrentProcessId());
  // Widens character by character, which is right only while the name is ASCII. It must stay
  // declared after key_, since members are initialised in that order.
  const std::wstring wide_key_ {key_.begin(), key_.end()};
  const std::string policy_key_ = "SOFTWARE\\Policies\\Horalink settings test " + std::to_string(GetCurrentProcessId());
  const std::wstring wide_policy_key_ {policy_key_.begin(), policy_key_.end()};

  // The tests of one process use the same key names, so anything left here would be seen by the
  // next one. A key that does not exist only makes the call return an error, which is ignored.
  void TearDown() override {
    RegDeleteTreeW(HKEY_LOCAL_MACHINE, wide_key_.c_str());
    RegDeleteTreeW(HKEY_LOCAL_MACHINE, wide_policy_key_.c_str());
  }

  TMachineSettings Read() { return TRegistryMachineSettings(key_, policy_key_).Read(); }

  // The service's own key holds exactly these values; group policy's key is gone.
  void WriteOnly(const std::vector<TValue>& values) {
    RegDeleteTreeW(HKEY_LOCAL_MACHINE, wide_policy_key_.c_str());
    Write(wide_key_, values);
  }

  void Write(const std::wstring& path, const std::vector<TValue>& values) {
    // Clears what an earlier call wrote; otherwise a value missing from the new list would keep
    // its old data and still be read.
    RegDeleteTreeW(HKEY_LOCAL_MACHINE, path.c_str());
    HKEY key = nullptr;
    // A failure here leaves Write only, not the test that called it, which goes on to its own
    // checks.
    ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    for (const TValue& value : values) {
      // EXPECT rather than ASSERT, so that a failed write does not return before the key is
      // closed.
      EXPECT_EQ(RegSetValueExW(key, value.Name, 0, value.Type, value.Data.data(), static_cast<DWORD>(value.Data.size())),
                ERROR_SUCCESS);
    }
    RegCloseKey(key);
  }
};

TEST_F(RegistrySettingsTest, EachValueIsReadOnlyAsItsOwnType) {
  constexpr uint32_t kDefault = time_service_link::kDefaultMaxCorrectionSeconds;
  const struct {
    const char* Name;
    std::vector<TValue> Values;
    std::string List;
    bool AllowLocal;
    uint32_t Bound;
  } cases[] = {
      {"nothing written", {}, "", false, kDefault},
      {"each of its type",
       {{L"AllowedServers", REG_SZ, Text(L" ntp1.example.ru; 127.0.0.1:1230 ")},
        {L"AllowLocalServers", REG_DWORD, Dword(1)},
        {L"MaxCorrectionSeconds", REG_DWORD, Dword(600)}},
       " ntp1.example.ru; 127.0.0.1:1230 ", true, 600},
      {"a bound of 0, local servers 0",
       {{L"AllowLocalServers", REG_DWORD, Dword(0)}, {L"MaxCorrectionSeconds", REG_DWORD, Dword(0)}}, "", false, 0},
      {"local servers 2", {{L"AllowLocalServers", REG_DWORD, Dword(2)}}, "", false, kDefault},
      {"text where numbers belong",
       {{L"AllowLocalServers", REG_SZ, Text(L"1")}, {L"MaxCorrectionSeconds", REG_SZ, Text(L"600")}}, "", false,
       kDefault},
      {"other number types",
       {{L"AllowLocalServers", REG_BINARY, Dword(1)}, {L"MaxCorrectionSeconds", REG_QWORD, Qword(600)}}, "", false,
       kDefault},
      {"a list of another type",
       {{L"AllowedServers", REG_EXPAND_SZ, Text(L"127.0.0.1")}, {L"MaxCorrectionSeconds", REG_DWORD, Dword(4294967295u)}},
       "", false, 4294967295u},
  };
  for (const auto& c : cases) {
    // The cases share one key, so each starts by replacing the values of the one before.
    WriteOnly(c.Values);
    const TMachineSettings settings = Read();
    // The list comes back exactly as stored, outer blanks included; splitting and trimming are not
    // part of reading the settings.
    EXPECT_EQ(settings.AllowedServers, c.List) << c.Name;
    EXPECT_EQ(settings.Limits.AllowLocalServers, c.AllowLocal) << c.Name;
    // A stored 0 has to come back as 0 and not as the default, and 4294967295 shows that the full
    // unsigned range is kept.
    EXPECT_EQ(settings.Limits.MaxCorrectionSeconds, c.Bound) << c.Name;
  }
}

TEST_F(RegistrySettingsTest, AMissingKeyAllowsNothingWithTheDefaults) {
  RegDeleteTreeW(HKEY_LOCAL_MACHINE, wide_key_.c_str());
  const TMachineSettings settings = Read();
  EXPECT_EQ(settings.AllowedServers, "");
  EXPECT_FALSE(settings.Limits.AllowLocalServers);
  EXPECT_EQ(settings.Limits.MaxCorrectionSeconds, time_service_link::kDefaultMaxCorrectionSeconds);
}

// Group policy's values win one by one; one of another type there counts as
// missing and the own key's is read instead.
TEST_F(RegistrySettingsTest, GroupPolicysKeyWinsValueByValue) {
  Write(wide_key_, {{L"AllowedServers", REG_SZ, Text(L"own.example")},
                    {L"AllowLocalServers", REG_DWORD, Dword(1)},
                    {L"MaxCorrectionSeconds", REG_DWORD, Dword(600)}});
  // Only the list is set by policy, so the other two values must still come from the own key: true
  // and 600.
  Write(wide_policy_key_, {{L"AllowedServers", REG_SZ, Text(L"gp.example")}});
  TMachineSettings settings = Read();
  EXPECT_EQ(settings.AllowedServers, "gp.example");
  EXPECT_TRUE(settings.Limits.AllowLocalServers);
  EXPECT_EQ(settings.Limits.MaxCorrectionSeconds, 600u);

  // An empty list and a 0 of the right type are values, not gaps: they replace own.example and 1.
  // The bound is text here, so the own key's 600 stands.
  Write(wide_policy_key_, {{L"AllowedServers", REG_SZ, Text(L"")},
                           {L"AllowLocalServers", REG_DWORD, Dword(0)},
                           {L"MaxCorrectionSeconds", REG_SZ, Text(L"0")}});
  settings = Read();
  EXPECT_EQ(settings.AllowedServers, "");
  EXPECT_FALSE(settings.Limits.AllowLocalServers);
  EXPECT_EQ(settings.Limits.MaxCorrectionSeconds, 600u);
}

}  // namespace
}  // namespace horalink::time_service
