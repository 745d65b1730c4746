// The install's "--prepare-settings" command: the settings folder's judgement, the old file's, the keys moved, the steps.
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "time_service/settings_move.h"

namespace horalink::time_service {
namespace {

TEST(PrepareSettingsCommand, TakesTheOptionAlone) {
  EXPECT_TRUE(IsPrepareSettingsCommand({"--prepare-settings"}));
  EXPECT_TRUE(IsRemoveOldSettingsCommand({"--remove-old-settings"}));
  EXPECT_FALSE(IsPrepareSettingsCommand({"--remove-old-settings"}));
  EXPECT_FALSE(IsRemoveOldSettingsCommand({"--prepare-settings"}));
  const std::vector<std::string> refused[] = {{},
                                              {"--prepare-settings", "C:\\x"},
                                              {"--PREPARE-SETTINGS"},
                                              {"--allow-servers", "123"},
                                              {"--prepare-settings="},
                                              {"--remove-old-settings", "C:\\x"},
                                              {"--REMOVE-OLD-SETTINGS"}};
  for (const auto& arguments : refused) {
    EXPECT_FALSE(IsPrepareSettingsCommand(arguments)) << arguments.size();
    EXPECT_FALSE(IsRemoveOldSettingsCommand(arguments)) << arguments.size();
  }
}

TEST(PrepareSettingsCommand, KeepsOnlyAFolderTheAdministratorsAloneMayChange) {
  struct TCase {
    TDataFolderFacts Folder;
    TDataFolderStep Step;
    const char* What;
  };
  const TCase cases[] = {
      {{false, false, false, false, false}, TDataFolderStep::Create, "none"},
      {{true, false, true, true, true}, TDataFolderStep::Keep, "an earlier install's"},
      {{true, false, true, false, true}, TDataFolderStep::MoveAsideAndCreate, "a user's, rights reset by them"},
      {{true, false, true, true, false}, TDataFolderStep::MoveAsideAndCreate, "an administrator's that users may write"},
      {{true, true, true, true, true}, TDataFolderStep::MoveAsideAndCreate, "a junction"},
      {{true, false, false, true, true}, TDataFolderStep::MoveAsideAndCreate, "a file"},
      {{true, false, false, false, false}, TDataFolderStep::MoveAsideAndCreate, "one SYSTEM cannot open"},
  };
  for (const TCase& c : cases) EXPECT_EQ(DataFolderStep(c.Folder), c.Step) << c.What;
}

TEST(PrepareSettingsCommand, ReadsOnlyARegularFileWithOneNameInTheInstallFolder) {
  struct TCase {
    TOldFileFacts File;
    bool Trusted;
    const char* What;
  };
  const TCase cases[] = {
      {{false, false, 1, true}, true, "the package's file"},
      {{true, false, 1, true}, false, "a symbolic link"},
      {{false, false, 2, true}, false, "a hard link to another file"},
      {{false, false, 0, true}, false, "no link count"},
      {{false, true, 1, true}, false, "a folder"},
      {{false, false, 1, false}, false, "elsewhere"},
  };
  for (const TCase& c : cases) EXPECT_EQ(IsOldSettingsFileTrusted(c.File), c.Trusted) << c.What;
}

TEST(PrepareSettingsCommand, MovesOnlyTheTablesKeysWithValuesOfTheirKind) {
  struct TCase {
    std::string Old;
    std::string Moved;
  };
  const TCase cases[] = {
      {"[Settings]\r\nLastServer=pool.example\r\nLastPort=1123\r\nSyncMethod=3\r\n",
       "[Settings]\r\nLastServer=pool.example\r\nLastPort=1123\r\nSyncMethod=3\r\n"},
      // The table's order, names as the table writes them, integers as read.
      {"[settings]\nsyncmethod= 2\nlastport=$7B\nShowTrayIcon=0\n",
       "[Settings]\r\nLastPort=123\r\nShowTrayIcon=0\r\nSyncMethod=2\r\n"},
      // Other sections, unknown keys, comments and junk stay behind.
      {"Evil=1\r\n[Other]\r\nLastPort=9\r\n[Settings]\r\n; note\r\nPayload=MZ\x90\r\nLog=0\r\n",
       "[Settings]\r\nLog=0\r\n"},
      // Values out of their kind or range are dropped: the defaults hold.
      {"[Settings]\r\nLastPort=0\r\nLastTimeOut=12x\r\nSyncHours=24\r\nLastServer=a\x01.example\r\n"
       "MinutesTimerInterval=3600\r\n",
       "[Settings]\r\nMinutesTimerInterval=3600\r\n"},
      {"[Settings]\r\nLastServer=\xd0\xb2\xd1\x80\r\nSyncMethod=-1\r\n", ""},
      // Blanks before a NUL that ends the value are dropped with it.
      {std::string("[Settings]\r\nLastServer=a.example \0x\r\n", 37), "[Settings]\r\nLastServer=a.example\r\n"},
      // A quote would not read back as written.
      {"[Settings]\r\nLastServer='\"a.example\"'\r\nLog=1\r\n", "[Settings]\r\nLog=1\r\n"},
      {"", ""},
      {"\xEF\xBB\xBF[Settings]\r\nLastServer=a.example b.example\r\n",
       "[Settings]\r\nLastServer=a.example b.example\r\n"},
  };
  for (const TCase& c : cases) EXPECT_EQ(MovedSettingsText(c.Old), c.Moved) << c.Old;
}

// The files as a script: what the folder looks like at each look, and what
// each step did.
class TScriptedFiles : public IMachineDataFiles {
 public:
  std::vector<TDataFolderFacts> Looks;  // one per look; the last repeats
  bool MoveWorks = true;
  int CreateFailures = 0;  // how many creations find the name taken first
  bool SettingsExist = false;
  std::optional<std::string> Old;
  bool WriteWorks = true;
  std::vector<std::string> Steps;
  std::string Written;

  TDataFolderFacts DataFolder() override {
    Steps.push_back("look");
    const TDataFolderFacts facts = Looks[std::min(looks_++, Looks.size() - 1)];
    return facts;
  }
  TMoveAsideResult MoveDataFolderAside(const std::string&) override {
    Steps.push_back("aside");
    return MoveWorks ? TMoveAsideResult::Moved : TMoveAsideResult::Failed;
  }
  bool CreateDataFolder() override {
    Steps.push_back("create");
    return CreateFailures-- <= 0;
  }
  bool DataSettingsExist() override { return SettingsExist; }
  std::optional<std::string> ReadOldSettings(uint64_t max_bytes) override {
    Steps.push_back("read " + std::to_string(max_bytes));
    return Old;
  }
  bool WriteDataSettings(std::string_view bytes) override {
    Steps.push_back("write");
    Written = bytes;
    return WriteWorks;
  }
  void DeleteOldFiles() override { Steps.push_back("delete"); }

 private:
  size_t looks_ = 0;
};

constexpr TDataFolderFacts kNone{};
constexpr TDataFolderFacts kOurs{true, false, true, true, true};
constexpr TDataFolderFacts kPlanted{true, false, true, false, false};
const std::string kRead = "read " + std::to_string(kMaxOldSettingsBytes);

TEST(PrepareSettingsCommand, MovesTheOldSettingsIntoAFolderMadeTheAdministrators) {
  TScriptedFiles files;
  files.Looks = {kNone};
  files.Old = "[Settings]\r\nLastPort=1123\r\nJunk=1\r\n";
  EXPECT_EQ(RunPrepareSettingsCommand(files), TPrepareSettingsResult::Done);
  EXPECT_EQ(files.Steps, (std::vector<std::string>{"look", "create", kRead, "write"}));
  EXPECT_EQ(files.Written, "[Settings]\r\nLastPort=1123\r\n");
}

TEST(PrepareSettingsCommand, KeepsTheSettingsAlreadyInTheFolder) {
  TScriptedFiles files;
  files.Looks = {kOurs};
  files.SettingsExist = true;
  files.Old = "[Settings]\r\nLastPort=1123\r\n";
  EXPECT_EQ(RunPrepareSettingsCommand(files), TPrepareSettingsResult::Done);
  EXPECT_EQ(files.Steps, (std::vector<std::string>{"look"}));
}

TEST(PrepareSettingsCommand, LeavesTheDefaultsForAnOldFileRefusedOrWithNothingToMove) {
  for (const std::optional<std::string>& old : {std::optional<std::string>(), std::optional<std::string>("x=1")}) {
    TScriptedFiles files;
    files.Looks = {kOurs};
    files.Old = old;
    EXPECT_EQ(RunPrepareSettingsCommand(files), TPrepareSettingsResult::Done);
    EXPECT_EQ(files.Steps, (std::vector<std::string>{"look", kRead}));
  }
}

TEST(PrepareSettingsCommand, MovesAPlantedFolderAsideAndMakesItsOwn) {
  TScriptedFiles files;
  files.Looks = {kPlanted};
  files.Old = "[Settings]\r\nLog=0\r\n";
  EXPECT_EQ(RunPrepareSettingsCommand(files), TPrepareSettingsResult::Done);
  EXPECT_EQ(files.Steps, (std::vector<std::string>{"look", "aside", "create", kRead, "write"}));
}

// A user who makes the folder again between the steps is met by another
// look; one who keeps winning, or a folder that cannot be moved, fails the
// install before anything is written into it.
TEST(PrepareSettingsCommand, FailsWhenTheFolderCannotBeMadeTheAdministrators) {
  TScriptedFiles raced;
  raced.Looks = {kNone, kPlanted, kOurs};
  raced.CreateFailures = 2;
  EXPECT_EQ(RunPrepareSettingsCommand(raced), TPrepareSettingsResult::Done);
  EXPECT_EQ(raced.Steps, (std::vector<std::string>{"look", "create", "look", "aside", "create", "look", kRead}));

  TScriptedFiles racing;
  racing.Looks = {kPlanted};
  racing.CreateFailures = 100;
  EXPECT_EQ(RunPrepareSettingsCommand(racing), TPrepareSettingsResult::DataFolderUnsafe);
  EXPECT_EQ(racing.Steps.size(), 9u);
  EXPECT_EQ(racing.Steps.back(), "create");

  TScriptedFiles held;
  held.Looks = {kPlanted};
  held.MoveWorks = false;
  EXPECT_EQ(RunPrepareSettingsCommand(held), TPrepareSettingsResult::DataFolderUnsafe);
  EXPECT_EQ(held.Steps, (std::vector<std::string>{"look", "aside"}));
}

// The old files go only at the install's end, by the second command: an
// upgrade that fails after the first one leaves them as they were.
TEST(PrepareSettingsCommand, LeavesTheOldFilesToTheInstallsLastStep) {
  TScriptedFiles files;
  files.Looks = {kNone};
  files.Old = "[Settings]\r\nLog=0\r\n";
  EXPECT_EQ(RunPrepareSettingsCommand(files), TPrepareSettingsResult::Done);
  EXPECT_EQ(files.Steps, (std::vector<std::string>{"look", "create", kRead, "write"}));
  RunRemoveOldSettingsCommand(files);
  EXPECT_EQ(files.Steps.back(), "delete");
}

TEST(PrepareSettingsCommand, FailsWhenTheMovedSettingsCannotBeWritten) {
  TScriptedFiles files;
  files.Looks = {kNone};
  files.Old = "[Settings]\r\nLog=0\r\n";
  files.WriteWorks = false;
  EXPECT_EQ(RunPrepareSettingsCommand(files), TPrepareSettingsResult::CannotWrite);
  EXPECT_EQ(files.Steps.back(), "write");
}

// ProgramData as a map of the folders in it, by name, each with whether it
// holds a Settings.ini; renames and creations as the system does them (a
// name taken is refused).
class TFakeProgramData : public IMachineDataFiles {
 public:
  struct TFolder {
    TDataFolderFacts Facts;
    bool HoldsSettings = false;
  };
  std::map<std::string, TFolder> Folders;
  std::optional<std::string> Old;

  TDataFolderFacts DataFolder() override {
    const auto found = Folders.find(kName);
    return found == Folders.end() ? TDataFolderFacts{} : found->second.Facts;
  }
  TMoveAsideResult MoveDataFolderAside(const std::string& aside_name) override {
    if (Folders.count(aside_name) != 0) return TMoveAsideResult::NameTaken;
    const auto found = Folders.find(kName);
    if (found == Folders.end()) return TMoveAsideResult::Failed;
    Folders[aside_name] = found->second;
    Folders.erase(kName);
    return TMoveAsideResult::Moved;
  }
  bool CreateDataFolder() override { return Folders.emplace(kName, TFolder{kOurs, false}).second; }
  bool DataSettingsExist() override { return Folders.at(kName).HoldsSettings; }
  std::optional<std::string> ReadOldSettings(uint64_t) override { return Old; }
  bool WriteDataSettings(std::string_view) override {
    Folders.at(kName).HoldsSettings = true;
    return true;
  }
  void DeleteOldFiles() override { Old.reset(); }

  static constexpr char kName[] = "Horalink";
};

// A user may make the settings folder and, beside it, any names they think
// the install would move it to: none of them is the one it takes.
TEST(PrepareSettingsCommand, MovesAPlantedFolderToANameNoUserMadeFirst) {
  std::vector<std::string> aside_names;
  for (int install = 0; install < 2; ++install) {
    TFakeProgramData program_data;
    program_data.Folders[TFakeProgramData::kName] = {kPlanted, true};
    for (int number = 1; number <= 100; ++number) {
      program_data.Folders["Horalink.untrusted-" + std::to_string(number)] = {kPlanted, false};
    }
    program_data.Folders["Horalink.untrusted"] = {kPlanted, false};
    const std::map<std::string, TFakeProgramData::TFolder> planted = program_data.Folders;
    program_data.Old = "[Settings]\r\nLog=0\r\n";
    ASSERT_EQ(RunPrepareSettingsCommand(program_data), TPrepareSettingsResult::Done);
    EXPECT_EQ(program_data.DataFolder().OwnedByAdministrators, true);
    EXPECT_TRUE(program_data.Folders.at(TFakeProgramData::kName).HoldsSettings);
    EXPECT_TRUE(program_data.Old) << "the old files went before the install's end";
    // Every folder the user made is still there; the planted one under a new name.
    ASSERT_EQ(program_data.Folders.size(), planted.size() + 1);
    for (const auto& [name, folder] : planted) {
      if (name != TFakeProgramData::kName) {
        EXPECT_EQ(program_data.Folders.count(name), 1u) << name;
      }
    }
    for (const auto& [name, folder] : program_data.Folders) {
      if (planted.count(name) == 0) {
        EXPECT_TRUE(folder.HoldsSettings) << name;
        aside_names.push_back(name);
      }
    }
  }
  ASSERT_EQ(aside_names.size(), 2u);
  EXPECT_NE(aside_names[0], aside_names[1]) << "the name beside the folder can be known before the install";
}

}  // namespace
}  // namespace horalink::time_service
