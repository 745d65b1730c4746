// The installed Agent: the machine's settings from ProgramData, and each
// user's log in that user's own LocalAppData, its folder made when missing.
#include <string>

#include "agent_fixture.h"
#include "platform/ansi_code_page.h"

namespace horalink::testing {
namespace {

constexpr char kMachineSettings[] = "C:\\ProgramData\\Horalink\\Settings.ini";
constexpr char kUserLogFolder[] = "C:\\Users\\User\\AppData\\Local\\Horalink";
constexpr char kUserLog[] = "C:\\Users\\User\\AppData\\Local\\Horalink\\Log.txt";

class InstalledAgentTest : public AgentTest {
 protected:
  // The package recorded the Agent's folder; the settings it reads are the
  // machine's, and the user has no data folder yet.
  void Installed() {
    fakes_.Registry.Keys[{platform::TRegistryRoot::LocalMachine, "SOFTWARE\\Horalink"}]["InstallFolder"] =
        "C:\\Program Files\\Horalink\\";
    fakes_.Files.MissingDirectories.insert(kUserLogFolder);
    // Moved from beside the program, where the portable Agent would read it.
    fakes_.Files.Files[kMachineSettings] = fakes_.Files.Files.at(kSettingsPath);
    fakes_.Files.Files.erase(kSettingsPath);
  }
};

TEST_F(InstalledAgentTest, ItReadsTheMachinesSettingsAndLogsToTheUsersFolder) {
  Settings({{"SyncMethod", "1"}});
  Installed();
  agent::TForm1& form = Start();
  EXPECT_EQ(form.LogFilePath(), kUserLog);
  EXPECT_EQ(Attempts(), 1u);  // the machine's settings: interval mode, the start's attempt
  EXPECT_EQ(fakes_.Files.Files[kUserLog],
            platform::Utf8ToAnsi("09.12.2025  12:00:00  Время успешно синхронизировано") + "\r\n");
  EXPECT_EQ(fakes_.Files.Files.count(kLogPath), 0u);
  EXPECT_EQ(fakes_.Files.MissingDirectories.count(kUserLogFolder), 0u);
  EXPECT_TRUE(Boxes().empty());

  // The viewer and the clear command use the same file.
  ChooseFromTrayMenu(form.N2);
  EXPECT_EQ(fakes_.Files.Files[kUserLog], "");
  EXPECT_TRUE(Boxes().empty());
}

// Portable (no folder recorded, or another one), both files stay beside the program.
TEST_F(InstalledAgentTest, ACopyElsewhereKeepsItsFilesBesideItself) {
  Settings({{"SyncMethod", "1"}});
  fakes_.Registry.Keys[{platform::TRegistryRoot::LocalMachine, "SOFTWARE\\Horalink"}]["InstallFolder"] =
      "D:\\Other\\Horalink\\";
  agent::TForm1& form = Start();
  EXPECT_EQ(form.LogFilePath(), kLogPath);
  EXPECT_FALSE(fakes_.Files.Files[kLogPath].empty());
  EXPECT_EQ(fakes_.Files.Files.count(kUserLog), 0u);
}

}  // namespace
}  // namespace horalink::testing
