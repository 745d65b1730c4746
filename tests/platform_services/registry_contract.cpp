// What every registry must do: keys made on open, existing keys opened
// without making them, string values stored and read through the ANSI code
// page, names without regard to case, one open key per access, and the error
// that names the value.
#include "registry_contract.h"

#include <string>
#include <utility>
#include <vector>

namespace horalink::testing {

std::string RegistryName(const ::testing::TestParamInfo<TRegistryFactory>& info) { return info.param.Name; }

std::optional<std::string> WriteError(platform::IRegistry& registry, const std::string& name,
                                      const std::string& data) {
  try {
    registry.WriteString(name, data);
  } catch (const platform::ERegistryException& error) {
    return error.Message();
  }
  return std::nullopt;
}

namespace {

using platform::TRegistryRoot;

const std::string kKey = kContractKey;

// Either root opens (the tests run as an administrator), creating the key
// there and nowhere else.
TEST_P(RegistryContract, OpenCreatesTheMissingKeyUnderItsRootOnly) {
  for (const TRegistryRoot root : {TRegistryRoot::CurrentUser, TRegistryRoot::LocalMachine}) {
    const TRegistryRoot other = root == TRegistryRoot::CurrentUser ? TRegistryRoot::LocalMachine
                                                                   : TRegistryRoot::CurrentUser;
    const std::string path = kKey + (root == TRegistryRoot::CurrentUser ? "\\User" : "\\Machine");
    ASSERT_FALSE(Registry().KeyExists(root, path));
    auto access = Registry().NewAccess();
    ASSERT_TRUE(access->OpenKey(root, path));
    EXPECT_TRUE(Registry().KeyExists(root, path));
    EXPECT_FALSE(Registry().KeyExists(other, path));
    access->WriteString("Horalink 1.0", "here");
    EXPECT_EQ(Registry().Value(root, path, "Horalink 1.0"), "here");
    EXPECT_EQ(Registry().Value(other, path, "Horalink 1.0"), std::nullopt);
  }
}

// Names and data pass through the ANSI code page (Windows-1251): what it
// holds comes back as written, what it cannot hold comes back as "?", one
// for each UTF-16 unit.
TEST_P(RegistryContract, StringsComeBackThroughTheAnsiCodePage) {
  struct Case {
    std::string Name;
    std::string Data;
    std::string StoredName;
    std::string StoredData;
  };
  const std::vector<Case> cases = {
      {"Horalink 1.0", "\"C:\\Program Files\\Horalink\\HoralinkAgent.exe\" /onstart", "Horalink 1.0",
       "\"C:\\Program Files\\Horalink\\HoralinkAgent.exe\" /onstart"},
      {"Агент", "Хоралинк № 1 — €", "Агент", "Хоралинк № 1 — €"},
      {"Empty", "", "Empty", ""},
      {"Ωmega", "C:\\日本\\😀.exe", "?mega", "C:\\??\\??.exe"},
  };
  auto access = Registry().NewAccess();
  ASSERT_TRUE(access->OpenKey(TRegistryRoot::CurrentUser, kKey));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    access->WriteString(c.Name, c.Data);
    EXPECT_EQ(Registry().Value(TRegistryRoot::CurrentUser, kKey, c.StoredName), c.StoredData);
  }
  // Deleting by the same name finds the value that was stored under it.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    access->DeleteValue(c.Name);
    EXPECT_EQ(Registry().Value(TRegistryRoot::CurrentUser, kKey, c.StoredName), std::nullopt);
  }
}

// Key paths and value names are the same whatever the case of their letters.
TEST_P(RegistryContract, PathsAndNamesIgnoreCase) {
  auto access = Registry().NewAccess();
  ASSERT_TRUE(access->OpenKey(TRegistryRoot::CurrentUser, kKey));
  access->WriteString("Horalink 1.0", "first");
  ASSERT_TRUE(access->OpenKey(TRegistryRoot::CurrentUser, "SOFTWARE\\horalink-TEST"));
  access->WriteString("HORALINK 1.0", "second");
  EXPECT_EQ(Registry().Value(TRegistryRoot::CurrentUser, kKey, "Horalink 1.0"), "second");
  EXPECT_EQ(Registry().Value(TRegistryRoot::CurrentUser, "software\\horalink-test", "horalink 1.0"), "second");
  access->DeleteValue("horalink 1.0");
  EXPECT_EQ(Registry().Value(TRegistryRoot::CurrentUser, kKey, "Horalink 1.0"), std::nullopt);
}

TEST_P(RegistryContract, DeleteRemovesOnlyTheNamedValue) {
  auto access = Registry().NewAccess();
  ASSERT_TRUE(access->OpenKey(TRegistryRoot::CurrentUser, kKey));
  access->WriteString("Horalink 1.0", "a");
  access->WriteString("Other", "b");
  access->DeleteValue("Horalink 1.0");
  access->DeleteValue("Missing");  // nothing to delete: no error either
  EXPECT_EQ(Registry().Value(TRegistryRoot::CurrentUser, kKey, "Horalink 1.0"), std::nullopt);
  EXPECT_EQ(Registry().Value(TRegistryRoot::CurrentUser, kKey, "Other"), "b");
  EXPECT_TRUE(Registry().KeyExists(TRegistryRoot::CurrentUser, kKey));
}

TEST_P(RegistryContract, OpeningAKeyClosesTheOneOpenBefore) {
  auto access = Registry().NewAccess();
  ASSERT_TRUE(access->OpenKey(TRegistryRoot::CurrentUser, kKey));
  ASSERT_TRUE(access->OpenKey(TRegistryRoot::CurrentUser, kKey + "\\Second"));
  access->WriteString("Horalink 1.0", "second");
  EXPECT_EQ(Registry().Value(TRegistryRoot::CurrentUser, kKey, "Horalink 1.0"), std::nullopt);
  EXPECT_EQ(Registry().Value(TRegistryRoot::CurrentUser, kKey + "\\Second", "Horalink 1.0"), "second");
}

// A path with a leading backslash does not open, and after a failed open no
// key is open: the key open before is neither deleted from nor written to.
TEST_P(RegistryContract, AfterAFailedOpenNoKeyIsOpen) {
  auto access = Registry().NewAccess();
  ASSERT_TRUE(access->OpenKey(TRegistryRoot::CurrentUser, kKey));
  access->WriteString("Horalink 1.0", "before");
  EXPECT_FALSE(access->OpenKey(TRegistryRoot::CurrentUser, "\\" + kKey));
  access->DeleteValue("Horalink 1.0");
  EXPECT_EQ(WriteError(*access, "Other", "after"), "Failed to set data for 'Other'");
  EXPECT_EQ(Registry().Value(TRegistryRoot::CurrentUser, kKey, "Horalink 1.0"), "before");
  EXPECT_EQ(Registry().Value(TRegistryRoot::CurrentUser, kKey, "Other"), std::nullopt);
}

// Before any open and after a close, deletes do nothing and writes raise,
// naming the value.
TEST_P(RegistryContract, WithNoKeyOpenWritesRaiseNamingTheValue) {
  auto access = Registry().NewAccess();
  access->DeleteValue("Horalink 1.0");
  EXPECT_EQ(WriteError(*access, "Агент", "x"), "Failed to set data for 'Агент'");

  ASSERT_TRUE(access->OpenKey(TRegistryRoot::CurrentUser, kKey));
  access->WriteString("Horalink 1.0", "kept");
  access->CloseKey();
  access->DeleteValue("Horalink 1.0");
  EXPECT_EQ(WriteError(*access, "Horalink 1.0", "x"), "Failed to set data for 'Horalink 1.0'");
  EXPECT_EQ(Registry().Value(TRegistryRoot::CurrentUser, kKey, "Horalink 1.0"), "kept");
  access->CloseKey();  // closing again is harmless
}

// An existing key opens to read and set its values; a missing one is not
// made, and after that failed open no key is open.
TEST_P(RegistryContract, OpenExistingKeyOpensOnlyAKeyThatExists) {
  for (const TRegistryRoot root : {TRegistryRoot::CurrentUser, TRegistryRoot::LocalMachine}) {
    const std::string path = kKey + "\\Policy";
    auto access = Registry().NewAccess();
    ASSERT_TRUE(access->OpenKey(root, kKey));
    EXPECT_FALSE(access->OpenExistingKey(root, path));
    EXPECT_FALSE(Registry().KeyExists(root, path));
    EXPECT_EQ(access->ReadString("AllowedServers"), std::nullopt);
    EXPECT_EQ(WriteError(*access, "AllowedServers", "x"), "Failed to set data for 'AllowedServers'");

    ASSERT_TRUE(Registry().NewAccess()->OpenKey(root, path));
    ASSERT_TRUE(access->OpenExistingKey(root, path));
    EXPECT_EQ(access->ReadString("AllowedServers"), std::nullopt);
    access->WriteString("AllowedServers", "time.example;*");
    EXPECT_EQ(access->ReadString("allowedservers"), "time.example;*");
    EXPECT_EQ(Registry().Value(root, path, "AllowedServers"), "time.example;*");
  }
}

// An existing key opens to read its values only, under either root (a
// standard user reads the machine's key so); a missing one is not made, and
// the key opened so takes no change.
TEST_P(RegistryContract, OpenKeyToReadReadsOnlyAKeyThatExists) {
  for (const TRegistryRoot root : {TRegistryRoot::CurrentUser, TRegistryRoot::LocalMachine}) {
    const std::string path = kKey + "\\Recorded";
    auto access = Registry().NewAccess();
    EXPECT_FALSE(access->OpenKeyToRead(root, path));
    EXPECT_FALSE(Registry().KeyExists(root, path));
    EXPECT_EQ(access->ReadString("InstallFolder"), std::nullopt);

    auto writer = Registry().NewAccess();
    ASSERT_TRUE(writer->OpenKey(root, path));
    writer->WriteString("InstallFolder", "C:\\Program Files\\Horalink\\");
    ASSERT_TRUE(access->OpenKeyToRead(root, path));
    EXPECT_EQ(access->ReadString("installfolder"), "C:\\Program Files\\Horalink\\");
    EXPECT_EQ(WriteError(*access, "InstallFolder", "D:\\"), "Failed to set data for 'InstallFolder'");
    access->DeleteValue("InstallFolder");
    EXPECT_EQ(Registry().Value(root, path, "InstallFolder"), "C:\\Program Files\\Horalink\\");
    access->CloseKey();
  }
}

// ReadString gives back what WriteString stored: text of the ANSI code page
// as it was, other text with "?" in its place.
TEST_P(RegistryContract, ReadStringReadsThroughTheAnsiCodePage) {
  const std::pair<std::string, std::string> cases[] = {
      {"Хоралинк;ntp.пример", "Хоралинк;ntp.пример"}, {"", ""}, {"日本;x", "??;x"}};
  auto access = Registry().NewAccess();
  ASSERT_TRUE(access->OpenKey(TRegistryRoot::LocalMachine, kKey));
  ASSERT_TRUE(access->OpenExistingKey(TRegistryRoot::LocalMachine, kKey));
  for (const auto& [written, read] : cases) {
    SCOPED_TRACE(written);
    access->WriteString("Сервер", written);
    EXPECT_EQ(access->ReadString("Сервер"), read);
    EXPECT_EQ(Registry().NewAccess()->ReadString("Сервер"), std::nullopt);  // no key open there
  }
  access->CloseKey();
  EXPECT_EQ(access->ReadString("Сервер"), std::nullopt);
}

// Every access works on the same keys: what one writes, the next one finds.
TEST_P(RegistryContract, AccessesShareTheKeys) {
  auto first = Registry().NewAccess();
  ASSERT_TRUE(first->OpenKey(TRegistryRoot::CurrentUser, kKey));
  first->WriteString("Horalink 1.0", "one");
  auto second = Registry().NewAccess();
  ASSERT_TRUE(second->OpenKey(TRegistryRoot::CurrentUser, kKey));
  second->DeleteValue("Horalink 1.0");
  second->WriteString("Other", "two");
  EXPECT_EQ(Registry().Value(TRegistryRoot::CurrentUser, kKey, "Horalink 1.0"), std::nullopt);
  first->WriteString("Third", "three");
  EXPECT_EQ(Registry().Value(TRegistryRoot::CurrentUser, kKey, "Other"), "two");
  EXPECT_EQ(Registry().Value(TRegistryRoot::CurrentUser, kKey, "Third"), "three");
}

}  // namespace
}  // namespace horalink::testing
