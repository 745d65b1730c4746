// Each program's view of Settings.ini: where it is, and every key with its type and default.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "settings/integer_text.h"
#include "settings/settings_keys.h"
#include "settings/settings_path.h"
#include "support/fake_file_system.h"
#include "support/fake_process_service.h"

namespace horalink::settings {
namespace {

using horalink::testing::FakeFileSystem;
using horalink::testing::FakeProcessService;

// Only the directory comes from the executable's path. The two executable names differ, yet the
// file name stays Settings.ini.
TEST(SettingsFilePathTest, TheFileIsBesideTheExecutableWhateverTheWorkingDirectory) {
  FakeProcessService process;
  process.Executable = "C:\\Program Files\\Horalink\\HoralinkAgent.exe";
  EXPECT_EQ(SettingsFilePath(process), "C:\\Program Files\\Horalink\\Settings.ini");
  process.Executable = "D:\\Tools\\Horalink.exe";
  EXPECT_EQ(SettingsFilePath(process), "D:\\Tools\\Settings.ini");
}

class SettingsKeysTest : public ::testing::Test {
 protected:
  // Replaces the whole file, so keys from an earlier call are gone. The header is added here, and
  // the caller supplies the line ends.
  void Store(const std::string& lines) { files_.Files[kPath] = "[Settings]\r\n" + lines; }

  static constexpr const char* kPath = "C:\\Horalink\\Settings.ini";
  // Must stay declared before ini_, because members are initialised in declaration order and ini_
  // is built from this object. Tests change it after ini_ exists and expect the next read to see
  // the new contents.
  FakeFileSystem files_;
  TIniFile ini_ {files_, kPath};
};

// The configurator gets most numeric settings as text and the agent gets them as integers, so the
// same default shows up as "00" in one and 0 in the other. Both sets are listed to keep the two
// views in step.
TEST_F(SettingsKeysTest, WithNoFileEachProgramGetsItsDefaults) {
  EXPECT_EQ(Read(ini_, configurator::LastServer), "127.0.0.1");
  EXPECT_EQ(Read(ini_, configurator::LastPort), "123");
  EXPECT_EQ(Read(ini_, configurator::LastTimeOut), "1000");
  EXPECT_EQ(Read(ini_, configurator::MinutesTimerInterval), "600");
  EXPECT_EQ(Read(ini_, configurator::SyncHours), "0");
  EXPECT_EQ(Read(ini_, configurator::SyncMinutes), "00");
  EXPECT_EQ(Read(ini_, configurator::FlashInterval), "5");
  EXPECT_EQ(Read(ini_, configurator::LogStrQty), "1000");
  for (const TBoolSetting& setting :
       {configurator::LockPort, configurator::RegAllUsers, configurator::ShowTrayIcon, configurator::Log}) {
    EXPECT_TRUE(Read(ini_, setting)) << setting.Key;
  }
  EXPECT_EQ(Read(ini_, configurator::SyncMethod), 0);

  EXPECT_EQ(Read(ini_, agent::LastServer), "127.0.0.1");
  EXPECT_EQ(Read(ini_, agent::LastPort), 123);
  EXPECT_EQ(Read(ini_, agent::LastTimeOut), 1000);
  EXPECT_EQ(Read(ini_, agent::MinutesTimerInterval), 600);
  EXPECT_EQ(Read(ini_, agent::SyncHours), 0);
  EXPECT_EQ(Read(ini_, agent::SyncMinutes), 0);
  EXPECT_EQ(Read(ini_, agent::FlashInterval), 5);
  EXPECT_EQ(Read(ini_, agent::LogStrQty), 1000);
  // The agent takes this setting as an integer where the configurator takes a boolean, hence 1 and
  // not true.
  EXPECT_EQ(Read(ini_, agent::ShowTrayIcon), 1);
  EXPECT_EQ(Read(ini_, agent::SyncMethod), sync_method::kManual);
  EXPECT_EQ(Read(ini_, agent::DailyTimerInterval), 20);
  EXPECT_TRUE(files_.Files.empty());  // reading creates nothing
}

TEST_F(SettingsKeysTest, TheProgramsReadTheSameTextEachInItsOwnWay) {
  struct Case {
    const char* stored;
    TTextSetting configurator_setting;
    const char* configurator_shows;
    TIntegerSetting agent_setting;
    int32_t agent_uses;
  };
  // The configurator shows the stored text untouched, even when it is no number. The agent
  // converts it and falls back to its default when that fails: "12x" gives 123. An empty value
  // counts as present for the configurator, which shows "" and not its default, while the agent
  // still gets 123. "010" gives 10, which differs from the default of 1000 and so proves that the
  // text was converted.
  const Case cases[] = {
      {"LastPort=", configurator::LastPort, "", agent::LastPort, 123},
      {"LastPort=12x", configurator::LastPort, "12x", agent::LastPort, 123},
      {"LastPort=1 2", configurator::LastPort, "1 2", agent::LastPort, 123},
      {"LastPort=123.0", configurator::LastPort, "123.0", agent::LastPort, 123},
      {"LastTimeOut=0x3E8", configurator::LastTimeOut, "0x3E8", agent::LastTimeOut, 1000},
      {"LastTimeOut=010", configurator::LastTimeOut, "010", agent::LastTimeOut, 10},
      {"SyncMinutes=00", configurator::SyncMinutes, "00", agent::SyncMinutes, 0},
      {"SyncMinutes=0", configurator::SyncMinutes, "0", agent::SyncMinutes, 0},
  };
  for (const Case& c : cases) {
    Store(std::string(c.stored) + "\r\n");
    EXPECT_EQ(Read(ini_, c.configurator_setting), c.configurator_shows) << c.stored;
    EXPECT_EQ(Read(ini_, c.agent_setting), c.agent_uses) << c.stored;
  }
}

TEST_F(SettingsKeysTest, BooleansAndTheModeReadAsEachProgramNeeds) {
  // "true" is not an integer, so LockPort comes out true through its default. -1 and 2 are true
  // because they are not zero, and "abc" sends SyncMethod back to its default of 0.
  Store("LockPort=true\r\nRegAllUsers=-1\r\nShowTrayIcon=2\r\nLog=0\r\nSyncMethod=abc\r\n");
  EXPECT_TRUE(Read(ini_, configurator::LockPort));
  EXPECT_TRUE(Read(ini_, configurator::RegAllUsers));
  EXPECT_TRUE(Read(ini_, configurator::ShowTrayIcon));
  EXPECT_EQ(Read(ini_, agent::ShowTrayIcon), 2);  // neither 1 nor 0
  EXPECT_FALSE(Read(ini_, configurator::Log));
  EXPECT_EQ(Read(ini_, configurator::SyncMethod), 0);
  EXPECT_EQ(Read(ini_, agent::SyncMethod), 0);

  Store("SyncMethod=5\r\n");
  // The agent's reader hands on a number outside the usual modes unchanged, so code that uses the
  // mode has to cope with values such as 5.
  EXPECT_EQ(Read(ini_, agent::SyncMethod), 5);
}

// The table itself: one row per key and per property, a default each reader
// can take, and within the range the installer accepts.
TEST(SettingsTableTest, EachRowIsOneKeyWithADefaultItsRangeAccepts) {
  // Both sets live across the whole loop. An insert that reports false means an earlier row
  // already used that key or property.
  std::set<std::string_view> keys_seen;
  std::set<std::string_view> properties_seen;
  for (const TSettingRow& row : kSettings) {
    SCOPED_TRACE(std::string(row.Key));
    EXPECT_TRUE(keys_seen.insert(row.Key).second) << "a second row";
    // An empty property means the row has none. Several rows may be like that, so they are kept
    // out of the duplicate check.
    if (!row.InstallerProperty.empty()) {
      EXPECT_TRUE(properties_seen.insert(row.InstallerProperty).second) << "a second row for the property";
    }
    // The mask ignores other bits in ReadBy; a row that neither program reads fails here.
    EXPECT_NE(row.ReadBy & (kReadByConfigurator | kReadByAgent), 0u);
    if (row.Type == TSettingType::Text) {
      EXPECT_FALSE(row.Range.has_value());
      continue;
    }
    // The raising call is used on purpose: a default that is not an integer ends the test with an
    // error and can't slip by as some fallback number.
    const int32_t value = TextToInteger(row.Default);
    if (row.Type == TSettingType::Boolean) {
      EXPECT_TRUE(value == 0 || value == 1) << row.Default;
    }
    // A range is optional for numeric rows. Where there is one, both ends are inclusive, so a
    // default equal to Min or Max passes.
    if (row.Range) {
      EXPECT_LE(row.Range->Min, value);
      EXPECT_GE(row.Range->Max, value);
    }
  }
}

}  // namespace
}  // namespace horalink::settings
