// The in-memory registry beyond the contract it shares with the system's:
// its record of calls and the failures a test can inject.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "registry_contract.h"
#include "support/fake_registry.h"

namespace horalink::testing {
namespace {

using platform::ERegistryException;
using platform::TRegistryRoot;

constexpr char kRun[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Run";

// Accesses share the keys; an open creates the key; every call is recorded.
TEST(FakeRegistry, AccessesShareKeysAndCallsAreRecorded) {
  FakeRegistry registry;
  auto first = registry.CreateRegistry();
  ASSERT_TRUE(first->OpenKey(TRegistryRoot::CurrentUser, kRun));
  EXPECT_TRUE(registry.KeyExists(TRegistryRoot::CurrentUser, kRun));
  first->WriteString("Horalink 1.0", "\"C:\\Horalink\\HoralinkAgent.exe\"");
  first->CloseKey();

  auto second = registry.CreateRegistry();
  ASSERT_TRUE(second->OpenKey(TRegistryRoot::CurrentUser, kRun));
  EXPECT_EQ(registry.Value(TRegistryRoot::CurrentUser, kRun, "Horalink 1.0"), "\"C:\\Horalink\\HoralinkAgent.exe\"");
  second->DeleteValue("Horalink 1.0");
  EXPECT_EQ(registry.Value(TRegistryRoot::CurrentUser, kRun, "Horalink 1.0"), std::nullopt);
  EXPECT_FALSE(registry.KeyExists(TRegistryRoot::LocalMachine, kRun));

  const std::vector<std::string> expected = {
      "OpenKey HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Run",
      "WriteString Horalink 1.0=\"C:\\Horalink\\HoralinkAgent.exe\"",
      "CloseKey",
      "OpenKey HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Run",
      "DeleteValue Horalink 1.0",
  };
  EXPECT_EQ(registry.Calls, expected);
}

// A refusing root fails the open, and the key open before is closed: the
// delete that follows touches nothing and the write raises.
TEST(FakeRegistry, RefusedOpenLeavesNoKeyOpen) {
  FakeRegistry registry;
  registry.LocalMachineRefuses = true;
  auto access = registry.CreateRegistry();
  ASSERT_TRUE(access->OpenKey(TRegistryRoot::CurrentUser, kRun));
  access->WriteString("Horalink 1.0", "before");

  EXPECT_FALSE(access->OpenKey(TRegistryRoot::LocalMachine, kRun));
  EXPECT_FALSE(registry.KeyExists(TRegistryRoot::LocalMachine, kRun));
  access->DeleteValue("Horalink 1.0");
  EXPECT_EQ(WriteError(*access, "Horalink 1.0", "data"), "Failed to set data for 'Horalink 1.0'");
  EXPECT_EQ(registry.Value(TRegistryRoot::CurrentUser, kRun, "Horalink 1.0"), "before");

  registry.CurrentUserRefuses = true;
  EXPECT_FALSE(access->OpenKey(TRegistryRoot::CurrentUser, kRun));
}

TEST(FakeRegistry, FailingWritesRaiseAndStoreNothing) {
  FakeRegistry registry;
  registry.WritesFail = true;
  auto access = registry.CreateRegistry();
  ASSERT_TRUE(access->OpenKey(TRegistryRoot::LocalMachine, kRun));
  EXPECT_EQ(WriteError(*access, "Horalink 1.0", "data"), "Failed to set data for 'Horalink 1.0'");
  EXPECT_EQ(registry.Value(TRegistryRoot::LocalMachine, kRun, "Horalink 1.0"), std::nullopt);
}

}  // namespace
}  // namespace horalink::testing
