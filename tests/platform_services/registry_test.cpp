// The system's registry: the Win32 registry under Wine, and natively none.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>

#include "platform/registry.h"

#ifdef _WIN32
#include <windows.h>

#include "platform/win32/text_win32.h"
#endif

namespace horalink::platform {
namespace {

// The message that WriteString raises, or nothing when it raised none.
std::optional<std::string> WriteError(IRegistry& registry, const std::string& name, const std::string& data) {
  try {
    registry.WriteString(name, data);
  } catch (const ERegistryException& error) {
    return error.Message();
  }
  return std::nullopt;
}

TEST(Registry, WithNoKeyOpenWritesRaiseNamingTheValue) {
  auto registry = CreateRegistry();
  registry->DeleteValue("Horalink 1.0");
  EXPECT_EQ(WriteError(*registry, "Horalink 1.0", "x"), "Failed to set data for 'Horalink 1.0'");
  EXPECT_EQ(WriteError(*registry, "Агент", "x"), "Failed to set data for 'Агент'");
}

#ifndef _WIN32

// Without a registry no key opens, under either root, so every write raises.
TEST(Registry, WithoutASystemRegistryEveryKeyRefuses) {
  auto registry = CreateRegistry();
  for (const TRegistryRoot root : {TRegistryRoot::LocalMachine, TRegistryRoot::CurrentUser}) {
    EXPECT_FALSE(registry->OpenKey(root, "Software\\Horalink-Test"));
    registry->DeleteValue("Horalink 1.0");
    EXPECT_EQ(WriteError(*registry, "Horalink 1.0", "x"), "Failed to set data for 'Horalink 1.0'");
  }
}

#else

constexpr char kTestKey[] = "Software\\Horalink-Test";
constexpr wchar_t kTestKeyWide[] = L"Software\\Horalink-Test";
// A path with a leading backslash, which the system refuses to open.
constexpr char kUnopenablePath[] = "\\Software\\Horalink-Test";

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

// A string value read as UTF-16 and given back as UTF-8, without its NUL.
std::optional<std::string> ReadWideString(HKEY root, const wchar_t* path, const std::string& name) {
  HKEY key = nullptr;
  if (RegOpenKeyExW(root, path, 0, KEY_READ, &key) != ERROR_SUCCESS) return std::nullopt;
  const std::wstring wide_name = win32::Utf8ToWide(name);
  wchar_t data[512] = {};
  DWORD size = sizeof data - sizeof(wchar_t);
  DWORD type = REG_NONE;
  const LONG result =
      RegQueryValueExW(key, wide_name.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(data), &size);
  RegCloseKey(key);
  if (result != ERROR_SUCCESS || type != REG_SZ) return std::nullopt;
  return win32::WideToUtf8(data);
}

bool KeyExists(HKEY root, const wchar_t* path) {
  HKEY key = nullptr;
  if (RegOpenKeyExW(root, path, 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
  RegCloseKey(key);
  return true;
}

// Every test starts and ends without the test key under either root.
class Win32Registry : public ::testing::Test {
 protected:
  void SetUp() override { DeleteTestKeys(); }
  void TearDown() override { DeleteTestKeys(); }

 private:
  static void DeleteTestKeys() {
    RegDeleteTreeW(HKEY_CURRENT_USER, kTestKeyWide);
    RegDeleteTreeW(HKEY_LOCAL_MACHINE, kTestKeyWide);
  }
};

TEST_F(Win32Registry, OpenCreatesTheMissingKey) {
  ASSERT_FALSE(KeyExists(HKEY_CURRENT_USER, kTestKeyWide));
  auto registry = CreateRegistry();
  EXPECT_TRUE(registry->OpenKey(TRegistryRoot::CurrentUser, kTestKey));
  EXPECT_TRUE(KeyExists(HKEY_CURRENT_USER, kTestKeyWide));
}

// Names and string data are stored through the ANSI code page (1251 under
// the Russian locale): the ANSI API reads back those bytes, the wide API the text.
TEST_F(Win32Registry, StoresStringsInTheAnsiCodePage) {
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
    EXPECT_EQ(ReadWideString(HKEY_CURRENT_USER, kTestKeyWide, c.Name), c.Data);
  }
  // Deleting by the same name finds the value that was stored under it.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    registry->DeleteValue(c.Name);
    EXPECT_FALSE(ReadAnsiValue(HKEY_CURRENT_USER, kTestKeyWide, c.AnsiName.c_str()).has_value());
  }
}

TEST_F(Win32Registry, DeleteRemovesOnlyTheNamedValue) {
  auto registry = CreateRegistry();
  ASSERT_TRUE(registry->OpenKey(TRegistryRoot::CurrentUser, kTestKey));
  registry->WriteString("Horalink 1.0", "a");
  registry->WriteString("Other", "b");
  registry->DeleteValue("Horalink 1.0");
  registry->DeleteValue("Missing");  // nothing to delete: no error either
  EXPECT_EQ(ReadWideString(HKEY_CURRENT_USER, kTestKeyWide, "Horalink 1.0"), std::nullopt);
  EXPECT_EQ(ReadWideString(HKEY_CURRENT_USER, kTestKeyWide, "Other"), std::string("b"));
}

TEST_F(Win32Registry, OpeningAKeyClosesTheOneOpenBefore) {
  auto registry = CreateRegistry();
  ASSERT_TRUE(registry->OpenKey(TRegistryRoot::CurrentUser, kTestKey));
  ASSERT_TRUE(registry->OpenKey(TRegistryRoot::CurrentUser, std::string(kTestKey) + "\\Second"));
  registry->WriteString("Horalink 1.0", "second");
  EXPECT_EQ(ReadWideString(HKEY_CURRENT_USER, kTestKeyWide, "Horalink 1.0"), std::nullopt);
  EXPECT_EQ(ReadWideString(HKEY_CURRENT_USER, L"Software\\Horalink-Test\\Second", "Horalink 1.0"),
            std::string("second"));
}

// A failed open leaves no key open: the key open before is neither deleted
// from nor written to.
TEST_F(Win32Registry, AfterAFailedOpenNoKeyIsOpen) {
  auto registry = CreateRegistry();
  ASSERT_TRUE(registry->OpenKey(TRegistryRoot::CurrentUser, kTestKey));
  registry->WriteString("Horalink 1.0", "before");
  EXPECT_FALSE(registry->OpenKey(TRegistryRoot::CurrentUser, kUnopenablePath));
  registry->DeleteValue("Horalink 1.0");
  EXPECT_EQ(WriteError(*registry, "Other", "after"), "Failed to set data for 'Other'");
  EXPECT_EQ(ReadWideString(HKEY_CURRENT_USER, kTestKeyWide, "Horalink 1.0"), std::string("before"));
  EXPECT_EQ(ReadWideString(HKEY_CURRENT_USER, kTestKeyWide, "Other"), std::nullopt);
}

TEST_F(Win32Registry, AfterCloseNoKeyIsOpen) {
  auto registry = CreateRegistry();
  ASSERT_TRUE(registry->OpenKey(TRegistryRoot::CurrentUser, kTestKey));
  registry->CloseKey();
  EXPECT_EQ(WriteError(*registry, "Horalink 1.0", "x"), "Failed to set data for 'Horalink 1.0'");
  EXPECT_EQ(ReadWideString(HKEY_CURRENT_USER, kTestKeyWide, "Horalink 1.0"), std::nullopt);
}

// Wine runs its programs as an administrator, so the local machine's keys
// open for writing too.
TEST_F(Win32Registry, LocalMachineKeyOpensForAnAdministrator) {
  auto registry = CreateRegistry();
  ASSERT_TRUE(registry->OpenKey(TRegistryRoot::LocalMachine, kTestKey));
  registry->WriteString("Horalink 1.0", "machine");
  EXPECT_EQ(ReadWideString(HKEY_LOCAL_MACHINE, kTestKeyWide, "Horalink 1.0"), std::string("machine"));
  EXPECT_EQ(ReadWideString(HKEY_CURRENT_USER, kTestKeyWide, "Horalink 1.0"), std::nullopt);
}

#endif

}  // namespace
}  // namespace horalink::platform
