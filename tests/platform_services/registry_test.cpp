// What the system's registry does beyond the contract it shares with the fake:
// natively there is none, and under Wine string data is stored as ANSI bytes.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "platform/registry.h"
#include "registry_contract.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace horalink::platform {
namespace {

#ifndef _WIN32

using testing::WriteError;

// Without a registry no key opens, under either root, so every write raises.
TEST(Registry, WithoutASystemRegistryEveryKeyRefuses) {
  auto registry = CreateRegistry();
  EXPECT_EQ(WriteError(*registry, "Агент", "x"), "Failed to set data for 'Агент'");
  for (const TRegistryRoot root : {TRegistryRoot::LocalMachine, TRegistryRoot::CurrentUser}) {
    EXPECT_FALSE(registry->OpenKey(root, "Software\\Horalink-Test"));
    EXPECT_FALSE(registry->OpenExistingKey(root, "Software"));
    EXPECT_EQ(registry->ReadString("AllowedServers"), std::nullopt);
    registry->DeleteValue("Horalink 1.0");
    EXPECT_EQ(WriteError(*registry, "Horalink 1.0", "x"), "Failed to set data for 'Horalink 1.0'");
  }
}

#else

constexpr char kTestKey[] = "Software\\Horalink-Test";
constexpr wchar_t kTestKeyWide[] = L"Software\\Horalink-Test";

// A value as the registry API hands it back, read independently of the code under test.
struct TStoredValue {
  DWORD Type = REG_NONE;
  std::string Bytes;  // one character per byte, terminating NUL included
};

std::optional<TStoredValue> ReadAnsiValue(HKEY root, const wchar_t* path, const char* ansi_name) {
  HKEY key = nullptr;
  if (RegOpenKeyExW(root, path, 0, KEY_READ, &key) != ERROR_SUCCESS) return std::nullopt;
  TStoredValue value;
  DWORD size = 0;
  LONG result = RegQueryValueExA(key, ansi_name, nullptr, &value.Type, nullptr, &size);
  if (result == ERROR_SUCCESS) {
    value.Bytes.assign(size, '\0');
    result = RegQueryValueExA(key, ansi_name, nullptr, &value.Type, reinterpret_cast<BYTE*>(value.Bytes.data()),
                              &size);
    value.Bytes.resize(size);
  }
  RegCloseKey(key);
  if (result != ERROR_SUCCESS) return std::nullopt;
  return value;
}

// Every test starts and ends without the test key.
class Win32Registry : public ::testing::Test {
 protected:
  void SetUp() override { RegDeleteTreeW(HKEY_CURRENT_USER, kTestKeyWide); }
  void TearDown() override { RegDeleteTreeW(HKEY_CURRENT_USER, kTestKeyWide); }
};

// Names and string data are stored as REG_SZ in the ANSI code page (1251
// under the Russian locale), with their terminating NUL.
TEST_F(Win32Registry, StoresStringsAsAnsiBytes) {
  ASSERT_EQ(GetACP(), 1251u);
  struct Case {
    std::string Name;
    std::string Data;
    std::string AnsiName;
    std::string AnsiData;
  };
  const Case cases[] = {
      {"Horalink 1.0", "\"C:\\Program Files\\Horalink\\HoralinkAgent.exe\" /onstart", "Horalink 1.0",
       "\"C:\\Program Files\\Horalink\\HoralinkAgent.exe\" /onstart"},
      {"Агент", "Хоралинк", "\xC0\xE3\xE5\xED\xF2", "\xD5\xEE\xF0\xE0\xEB\xE8\xED\xEA"},
      {"Empty", "", "Empty", ""},
  };
  auto registry = CreateRegistry();
  ASSERT_TRUE(registry->OpenKey(TRegistryRoot::CurrentUser, kTestKey));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    registry->WriteString(c.Name, c.Data);
    const auto stored = ReadAnsiValue(HKEY_CURRENT_USER, kTestKeyWide, c.AnsiName.c_str());
    ASSERT_TRUE(stored.has_value());
    EXPECT_EQ(stored->Type, static_cast<DWORD>(REG_SZ));
    EXPECT_EQ(stored->Bytes, c.AnsiData + '\0');
  }
}

// A value that holds no string, or a string of another type, reads as nothing.
TEST_F(Win32Registry, ReadStringReadsOnlyStringValues) {
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, kTestKeyWide, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
            ERROR_SUCCESS);
  const DWORD number = 7;
  RegSetValueExW(key, L"Number", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&number), sizeof number);
  RegSetValueExW(key, L"Expand", 0, REG_EXPAND_SZ, reinterpret_cast<const BYTE*>(L"%TEMP%"), 14);
  // Stored without its terminating NUL: still read whole.
  RegSetValueExA(key, "Unterminated", 0, REG_SZ, reinterpret_cast<const BYTE*>("abc"), 3);
  RegCloseKey(key);

  auto registry = CreateRegistry();
  ASSERT_TRUE(registry->OpenExistingKey(TRegistryRoot::CurrentUser, kTestKey));
  EXPECT_EQ(registry->ReadString("Number"), std::nullopt);
  EXPECT_EQ(registry->ReadString("Expand"), std::nullopt);
  EXPECT_EQ(registry->ReadString("Unterminated"), "abc");
}

#endif

}  // namespace
}  // namespace horalink::platform
