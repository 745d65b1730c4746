// Installed or portable, from the folder the package recorded, and the paths
// each program then uses for Settings.ini and Log.txt.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "platform/folder_path.h"
#include "settings/data_location.h"
#include "support/fake_services.h"

namespace horalink::settings {
namespace {

// Checks how a program finds out whether it runs installed or portable, and which paths follow
// from that. The first tests feed plain values to the single steps: IsInstalledFolder,
// SameFolderPath and DataLocationFor. The last test runs LocateData over fake services, where the
// recorded folder comes from the InstallFolder value under kMachineKey and the program's own
// folder from the executable's path. Its steps build on the fakes set up earlier in the test, so
// their order matters.
constexpr char kProgramFolder[] = "C:\\Program Files\\Horalink\\";
constexpr char kMachineKey[] = "SOFTWARE\\Horalink";

TEST(DataLocationTest, TheProgramIsInstalledOnlyInTheFolderThePackageRecorded) {
  struct TCase {
    const char* Name;
    std::string ProgramFolder;
    // No value and an empty value are separate rows, and both must give portable.
    std::optional<std::string> Recorded;
    bool Installed;
  };
  const TCase cases[] = {
      {"equal", kProgramFolder, std::string(kProgramFolder), true},
      {"recorded without its trailing backslash", kProgramFolder, std::string("C:\\Program Files\\Horalink"), true},
      {"several trailing backslashes", kProgramFolder, std::string("C:\\Program Files\\Horalink\\\\"), true},
      {"differently cased ASCII", kProgramFolder, std::string("c:\\PROGRAM FILES\\horalink\\"), true},
      {"differently cased Cyrillic", "C:\\Программы\\Хоралинк\\", std::string("c:\\ПРОГРАММЫ\\хоралинк"), true},
      {"differently cased Latin-1 and Greek", "D:\\Für\\Ωmega\\", std::string("d:\\FÜR\\ωMEGA\\"), true},
      {"nothing recorded", kProgramFolder, std::nullopt, false},
      {"an empty value", kProgramFolder, std::string(), false},
      {"another folder", "C:\\Users\\User\\Downloads\\Horalink\\", std::string(kProgramFolder), false},
      {"a folder beside it", "C:\\Program Files\\Horalink2\\", std::string(kProgramFolder), false},
      {"a folder below it", "C:\\Program Files\\Horalink\\old\\", std::string(kProgramFolder), false},
      {"a letter that differs beyond case", "C:\\Program Files\\Horalinc\\", std::string(kProgramFolder), false},
      {"Cyrillic that differs beyond case", "C:\\Хоралинк\\", std::string("C:\\Хоралинх\\"), false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(IsInstalledFolder(c.ProgramFolder, c.Recorded), c.Installed);
  }
}

TEST(DataLocationTest, SameFolderPathFoldsCaseAsWindowsNamesDoAndNothingElse) {
  // Forward and back slashes count as the same separator, and a trailing one is ignored.
  EXPECT_TRUE(platform::SameFolderPath("C:/Tools/", "c:\\TOOLS"));
  EXPECT_TRUE(platform::SameFolderPath("ｈｏｒａ", "ＨＯＲＡ"));  // fullwidth Latin
  EXPECT_TRUE(platform::SameFolderPath("ÿ", "Ÿ"));
  EXPECT_TRUE(platform::SameFolderPath("ѓ", "Ѓ"));
  EXPECT_TRUE(platform::SameFolderPath("ς", "Σ"));  // final sigma
  EXPECT_FALSE(platform::SameFolderPath("ß", "SS"));  // no expansion, as in file names
  EXPECT_FALSE(platform::SameFolderPath("C:\\a\\", "C:\\a\\b"));
  // Read as Latin-1, C3 and E3 are the two cases of one letter, so folding single bytes would
  // wrongly make these equal.
  EXPECT_FALSE(platform::SameFolderPath("C:\\\xC3", "C:\\\xE3"));  // bytes that are not UTF-8 compare as bytes
  EXPECT_TRUE(platform::SameFolderPath("C:\\\xC3", "C:\\\xC3"));
}

TEST(DataLocationTest, InstalledTheSettingsAreTheMachinesAndTheLogTheUsers) {
  struct TCase {
    const char* Name;
    bool Installed;
    std::string ProgramData;
    std::string LocalAppData;
    // In the order of the rows: installed or not, the settings path, the log's folder with its
    // trailing backslash, and the log path.
    TDataLocation Expected;
  };
  const TCase cases[] = {
      {"portable: both beside the program", false, "C:\\ProgramData\\", "C:\\Users\\U\\AppData\\Local\\",
       {false, "C:\\Program Files\\Horalink\\Settings.ini", kProgramFolder, "C:\\Program Files\\Horalink\\Log.txt"}},
      {"installed", true, "E:\\Data\\", "C:\\Users\\U\\AppData\\Local\\",
       {true, "E:\\Data\\Horalink\\Settings.ini", "C:\\Users\\U\\AppData\\Local\\Horalink\\",
        "C:\\Users\\U\\AppData\\Local\\Horalink\\Log.txt"}},
      {"installed, no folder named: the install folder, which users cannot write", true, "", "",
       {true, "C:\\Program Files\\Horalink\\Settings.ini", kProgramFolder, "C:\\Program Files\\Horalink\\Log.txt"}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(DataLocationFor(c.Installed, kProgramFolder, c.ProgramData, c.LocalAppData), c.Expected);
  }
}

// The whole decision over the fakes: the value read from the machine's key,
// opened to read only, so a user who may change nothing there is still
// seen as running the installed program.
TEST(DataLocationTest, TheRunningProgramAsksTheMachinesKeyToRead) {
  testing::FakeServices fakes;
  fakes.Registry.LocalMachineRefuses = true;
  fakes.Folders.ProgramData = "D:\\PD\\";
  // With no InstallFolder recorded the answer is portable, so the ProgramData set above must not
  // show in the path.
  EXPECT_EQ(LocateData(fakes.Bundle()).SettingsPath, "C:\\Program Files\\Horalink\\Settings.ini");

  // Differs from the executable's folder in case only, which still counts as installed.
  fakes.Registry.Keys[{platform::TRegistryRoot::LocalMachine, kMachineKey}]["InstallFolder"] =
      "C:\\PROGRAM FILES\\Horalink\\";
  const TDataLocation installed = LocateData(fakes.Bundle());
  EXPECT_TRUE(installed.Installed);
  EXPECT_EQ(installed.SettingsPath, "D:\\PD\\Horalink\\Settings.ini");
  EXPECT_EQ(installed.LogPath, "C:\\Users\\User\\AppData\\Local\\Horalink\\Log.txt");
  for (const std::string& call : fakes.Registry.Calls) EXPECT_EQ(call.find("WriteString"), std::string::npos);

  // A copy elsewhere of the same programs is portable.
  fakes.Process.Executable = "C:\\Users\\User\\Horalink\\Horalink.exe";
  // InstallFolder is still recorded; only the executable has moved. The expected value is built
  // with empty data folders although the fake still has D:\PD\, because a portable location must
  // not depend on them.
  EXPECT_EQ(LocateData(fakes.Bundle()), DataLocationFor(false, "C:\\Users\\User\\Horalink\\", "", ""));
}

}  // namespace
}  // namespace horalink::settings
