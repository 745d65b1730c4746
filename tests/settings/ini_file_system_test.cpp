// TIniFile on real files in a private temporary directory, also where the
// folder refuses new files and with writers in several threads; under Windows
// also against the system's own profile functions and the read-only attribute.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>
#include <vector>

#include "platform/ansi_code_page.h"
#include "settings/ini_file.h"
#include "settings/settings_keys.h"
#include "support/utf8_path.h"
#include "tricky_ini_files.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace horalink::settings {
namespace {

namespace fs = std::filesystem;

// Runs TIniFile against the real file system, so that what it leaves on disk can be checked as
// bytes and as names in a folder. Each test gets its own directory and a path at which no file
// exists until Store or a write makes one. Stored and Names look at the result without going
// through TIniFile. The tests cover plain writes, folders that are missing or refuse new files,
// and several writers at once. Under Windows, GetPrivateProfileStringA serves as a second reader
// that TIniFile must agree with.
std::string Utf8(const fs::path& path) { return horalink::testing::PathToUtf8(path); }

class IniFileSystemTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
    directory_ = fs::temp_directory_path() / ("horalink-ini-" + std::to_string(stamp));
    fs::create_directories(directory_);
    path_ = directory_ / "Settings.ini";
  }
  void TearDown() override {
    std::error_code ignored;
#ifdef _WIN32
    // Windows does not delete a file while it is read-only, and one test leaves Settings.ini so.
    // Where there is no file the call fails, which does no harm.
    SetFileAttributesW(path_.c_str(), FILE_ATTRIBUTE_NORMAL);
#endif
    fs::remove_all(directory_, ignored);
  }

  void Store(const std::string& bytes) {
    // Binary mode keeps the runtime from turning LF into CRLF under Windows, so the bytes on disk
    // are those of the test.
    std::ofstream file(path_, std::ios::binary | std::ios::trunc);
    file << bytes;
  }
  std::string Stored() const {
    std::ifstream file(path_, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  }
  // The order of a directory listing is unspecified, so the callers expect no more than one name.
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(directory_)) names.push_back(Utf8(entry.path().filename()));
    return names;
  }

  std::unique_ptr<platform::IFileSystem> files_ = platform::CreateFileSystem();
  fs::path directory_;
  fs::path path_;
};

TEST_F(IniFileSystemTest, WritesReachTheFileAndReadBack) {
  TIniFile ini(*files_, Utf8(path_));
  EXPECT_EQ(Read(ini, agent::LastPort), 123);  // no file yet
  ini.WriteString("Settings", "SyncMethod", "0");
  ini.WriteString("Settings", "LastServer", "сервер");
  ini.WriteBool("Settings", "LockPort", false);
  // Each Cyrillic letter is one Windows-1251 byte here, although the test passes UTF-8.
  EXPECT_EQ(Stored(), "[Settings]\r\nSyncMethod=0\r\nLastServer=\xF1\xE5\xF0\xE2\xE5\xF0\r\nLockPort=0\r\n");
  EXPECT_EQ(Read(ini, agent::LastServer), "сервер");
  EXPECT_FALSE(Read(ini, configurator::LockPort));
  // Also shows that no temporary or lock file outlives the writes.
  EXPECT_EQ(Names(), std::vector<std::string> {"Settings.ini"});
}

TEST_F(IniFileSystemTest, AWriteIntoAMissingDirectoryRaisesWithThePath) {
  const std::string path = Utf8(directory_ / "gone" / "Settings.ini");
  TIniFile ini(*files_, path);
  try {
    ini.WriteString("Settings", "SyncMethod", "0");
    ADD_FAILURE() << "no error";
  } catch (const EIniFileException& e) {
    EXPECT_EQ(e.Message(), "Unable to write to " + path);
  }
  EXPECT_TRUE(Names().empty());
}

// Writers in several threads, each with its own file services, some where the
// folder takes new files and some where it refuses them (as an elevated and a
// standard user's program in one install folder): every key arrives, and only
// Settings.ini is left in the folder.
TEST_F(IniFileSystemTest, WritersAtOnceLoseNoKeyWhetherOrNotTheFolderTakesNewFiles) {
  Store("; by hand\r\n[Settings]\r\nSyncMethod=2\r\n");
  constexpr int kWriters = 4;
  constexpr int kKeys = 10;
  std::vector<std::thread> writers;
  for (int w = 0; w < kWriters; ++w) {
    writers.emplace_back([this, w] {
      // Writers 0 and 2 are told that directory_ refuses new files, and 1 and 3 are not, so both
      // ways of writing meet on one file.
      const auto files = platform::CreateFileSystem({w % 2 == 0 ? Utf8(directory_) : std::string()});
      TIniFile ini(*files, Utf8(path_));
      // Each write reads the whole file and puts it back with one key more. If two overlapped, the
      // later would put back a text without the other's key, and one of the 40 would read as
      // missing.
      for (int k = 0; k < kKeys; ++k) ini.WriteString("Settings", "W" + std::to_string(w) + "K" + std::to_string(k), "1");
    });
  }
  for (std::thread& writer : writers) writer.join();
  TIniFile ini(*files_, Utf8(path_));
  EXPECT_EQ(ini.ReadInteger("Settings", "SyncMethod", 0), 2);
  for (int w = 0; w < kWriters; ++w) {
    for (int k = 0; k < kKeys; ++k) {
      const std::string key = "W" + std::to_string(w) + "K" + std::to_string(k);
      EXPECT_EQ(ini.ReadString("Settings", key, "missing"), "1") << key;
    }
  }
  // Nine characters and the CRLF make 11 bytes: the comment must still be the first line.
  EXPECT_EQ(Stored().substr(0, 11), "; by hand\r\n");
  EXPECT_EQ(Names(), std::vector<std::string> {"Settings.ini"});
}

// Where the folder refuses new files, a missing Settings.ini cannot be made:
// the write raises with the path, and nothing is left behind.
TEST_F(IniFileSystemTest, AFolderThatRefusesNewFilesTakesNoNewSettingsFile) {
  const auto files = platform::CreateFileSystem({Utf8(directory_)});
  TIniFile ini(*files, Utf8(path_));
  try {
    ini.WriteString("Settings", "SyncMethod", "0");
    ADD_FAILURE() << "no error";
  } catch (const EIniFileException& e) {
    EXPECT_EQ(e.Message(), "Unable to write to " + Utf8(path_));
  }
  EXPECT_TRUE(Names().empty());
}

#ifdef _WIN32

TEST_F(IniFileSystemTest, AReadOnlyFileRaisesWithThePathAndStaysAsItWas) {
  const std::string before = "[Settings]\r\nSyncMethod=2\r\n";
  // Comes before the attribute is set, as the stream could not open a read-only file for writing.
  Store(before);
  ASSERT_TRUE(SetFileAttributesW(path_.c_str(), FILE_ATTRIBUTE_READONLY));
  TIniFile ini(*files_, Utf8(path_));
  for (const char* mode : {"2", "0"}) {  // the same value too: every write is made
    try {
      ini.WriteString("Settings", "SyncMethod", mode);
      ADD_FAILURE() << "no error for " << mode;
    } catch (const EIniFileException& e) {
      EXPECT_EQ(e.Message(), "Unable to write to " + Utf8(path_));
    }
  }
  EXPECT_EQ(Stored(), before);
  EXPECT_EQ(Names(), std::vector<std::string> {"Settings.ini"});
  EXPECT_EQ(Read(ini, agent::SyncMethod), 2);
}

// The text that the system's GetPrivateProfileStringA reads, as UTF-8.
std::string ProfileString(const fs::path& path, const std::string& section, const std::string& key) {
  // The call stores a terminating NUL within the buffer's size, so 2048 leaves room for 2047
  // characters. The returned length leaves out that NUL, and resize then cuts the rest.
  std::string buffer(2048, '\0');
  const DWORD length = GetPrivateProfileStringA(section.c_str(), key.c_str(), "DEF", buffer.data(),
                                                static_cast<DWORD>(buffer.size()),
                                                platform::Utf8ToAnsi(Utf8(path)).c_str());
  buffer.resize(length);
  return platform::AnsiToUtf8(buffer);
}

TEST_F(IniFileSystemTest, TrickyFilesReadAsTheSystemsProfileFunctionsReadThem) {
  TIniFile ini(*files_, Utf8(path_));
  // Both readers get DEF as the default, so they must also agree on when a key is missing.
  for (const testing::TTrickyIniFile& file : testing::TrickyIniFiles()) {
    Store(file.bytes);
    EXPECT_EQ(ini.ReadString(file.section, file.key, "DEF"), ProfileString(path_, file.section, file.key))
        << file.name;
  }
}

TEST_F(IniFileSystemTest, TheSystemsProfileFunctionsReadWhatWeWrite) {
  TIniFile ini(*files_, Utf8(path_));
  // The last line has no line end and LastPort is also in [Other], so a write that ran on from x=1
  // or took the wrong section would show below.
  Store("; by hand\r\n[Other]\r\nLastPort=1\r\n[Settings]\r\nDailyTimerInterval=60\r\n\r\n[Last]\r\nx=1");
  ini.WriteString("Settings", "LastServer", "время.рф");
  ini.WriteString("Settings", "LastPort", "");
  // Names are matched without regard to case: this replaces the empty LastPort just written, so
  // 124 is read and not an empty value.
  ini.WriteString("settings", "lastport", "124");
  ini.WriteString("Last", "y", std::string(3000, 'y'));
  ini.WriteString("New", "z", "1");
  EXPECT_EQ(ProfileString(path_, "Settings", "LastServer"), "время.рф");
  EXPECT_EQ(ProfileString(path_, "Settings", "LastPort"), "124");
  EXPECT_EQ(ProfileString(path_, "Settings", "DailyTimerInterval"), "60");
  EXPECT_EQ(ProfileString(path_, "Other", "LastPort"), "1");
  EXPECT_EQ(ProfileString(path_, "Last", "x"), "1");
  EXPECT_EQ(ProfileString(path_, "Last", "y"), std::string(2047, 'y'));
  EXPECT_EQ(ProfileString(path_, "New", "z"), "1");
}

#endif

}  // namespace
}  // namespace horalink::settings
