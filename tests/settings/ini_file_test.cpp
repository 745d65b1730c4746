// TIniFile over an in-memory file system: the layout it writes byte for byte,
// what it keeps of a file it did not write, its limits and its failures.
#include <gtest/gtest.h>

#include "settings/ini_file.h"
#include "settings/settings_keys.h"
#include "support/fake_file_system.h"
#include "tricky_ini_files.h"

namespace horalink::settings {
namespace {

using horalink::testing::FakeFileSystem;
using testing::WithNul;

// Exercises TIniFile on text held in memory, so that each rule of the format can be stated as the
// bytes before and after a write. Tests put text in place through File(), act through ini_, and
// compare the stored text. The fake's switches make a read, a replace or a new file fail, and its
// Calls and Held show how a write used the file. A change made through File() shows in the next
// read of ini_, which lets one accessor serve many rows of a table.
constexpr const char* kPath = "C:\\Program Files\\Horalink\\Settings.ini";

class IniFileTest : public ::testing::Test {
 protected:
  // Indexing makes an empty entry when there is none, which is how a test creates the file. Tests
  // that expect no file look at files_.Files instead, as calling this would create it.
  std::string& File() { return files_.Files[kPath]; }

  FakeFileSystem files_;
  // Declared after files_, which it is built from: members are initialised in the order of
  // declaration.
  TIniFile ini_ {files_, kPath};
};

// Whether after is before with one line inserted at some point (a line end
// may have been added where before had none).
bool IsBeforeWithLineInserted(const std::string& before, const std::string& after, const std::string& line) {
  // Each occurrence is tried, because the line's text may also be in the original bytes.
  for (size_t at = after.find(line); at != std::string::npos; at = after.find(line, at + 1)) {
    std::string rebuilt = after.substr(0, at) + after.substr(at + line.size());
    if (rebuilt == before) return true;
    // For the line end a write adds to an unfinished last line: when before is "x", cutting the
    // line out leaves "x" and CRLF, and dropping those two bytes gives "x" again. The check on at
    // keeps the subtraction from wrapping.
    if (at >= 2 && rebuilt.compare(at - 2, 2, "\r\n") == 0 && rebuilt.erase(at - 2, 2) == before) return true;
  }
  return false;
}

TEST_F(IniFileTest, CreatingTheAccessorDoesNotTouchTheFile) {
  { TIniFile ini(files_, kPath); }
  EXPECT_TRUE(files_.Calls.empty());
  EXPECT_TRUE(files_.Files.empty());
}

TEST_F(IniFileTest, TheConfiguratorsFirstStartGivesTheFourteenLineFile) {
  ini_.WriteString("Settings", "SyncMethod", "0");
  EXPECT_EQ(File(), "[Settings]\r\nSyncMethod=0\r\n");

  // At the end: the twelve keys of the fields and check boxes, in their order.
  TIniFile at_end(files_, kPath);
  for (const TTextSetting& setting : {configurator::LastServer, configurator::LastPort, configurator::LastTimeOut,
                                      configurator::MinutesTimerInterval, configurator::SyncHours,
                                      configurator::SyncMinutes, configurator::FlashInterval, configurator::LogStrQty}) {
    // The key is not in the file yet, so Read gives the setting's default and Write stores it. As
    // text, the minutes' "00" keeps both digits.
    Write(at_end, setting, Read(at_end, setting));
  }
  for (const TBoolSetting& setting :
       {configurator::LockPort, configurator::RegAllUsers, configurator::ShowTrayIcon, configurator::Log}) {
    Write(at_end, setting, Read(at_end, setting));
  }
  // One header and 13 keys make the fourteen lines. A new key goes after the section's last line,
  // so the file shows the order of the writes above.
  EXPECT_EQ(File(),
            "[Settings]\r\n"
            "SyncMethod=0\r\n"
            "LastServer=127.0.0.1\r\n"
            "LastPort=123\r\n"
            "LastTimeOut=1000\r\n"
            "MinutesTimerInterval=600\r\n"
            "SyncHours=0\r\n"
            "SyncMinutes=00\r\n"
            "FlashInterval=5\r\n"
            "LogStrQty=1000\r\n"
            "LockPort=1\r\n"
            "RegAllUsers=1\r\n"
            "ShowTrayIcon=1\r\n"
            "Log=1\r\n");
}

TEST_F(IniFileTest, AWriteChangesOnlyTheKeysLineOrAddsItAtTheEndOfItsSection) {
  struct Case {
    const char* name;
    std::string before;
    const char* key;
    const char* value;
    std::string after;
  };
  // A replaced line is written anew with the caller's spelling and a CRLF, and the other lines
  // keep their bytes: in the row with LF and CR, the CR after Log becomes CRLF, while A=1 keeps
  // its LF and B=2 its CR. With repeated sections only the first counts, so Log is added there
  // even though the second has one.
  const Case cases[] = {
      {"no file", "", "SyncMethod", "3", "[Settings]\r\nSyncMethod=3\r\n"},
      {"key replaced", "[Settings]\r\nLastPort=5\r\nLog=1\r\n", "LastPort", "7", "[Settings]\r\nLastPort=7\r\nLog=1\r\n"},
      {"key in another case, with blanks", "[settings]\r\n  lastport = 5 \r\nLog=1\r\n", "LastPort", "7",
       "[settings]\r\nLastPort=7\r\nLog=1\r\n"},
      {"new key after the last line of the section, before blank lines and the next section",
       "; by hand\r\n[Settings]\r\nLastPort=5\r\nDailyTimerInterval=60\r\n\r\n[Other]\r\nx=1\r\n", "Log", "1",
       "; by hand\r\n[Settings]\r\nLastPort=5\r\nDailyTimerInterval=60\r\nLog=1\r\n\r\n[Other]\r\nx=1\r\n"},
      {"new key into a section with only its header", "[Settings]\r\n\r\n", "Log", "1",
       "[Settings]\r\nLog=1\r\n\r\n"},
      {"header with no line end", "[Settings]", "Log", "1", "[Settings]\r\nLog=1\r\n"},
      {"last line with no line end", "[Settings]\r\nLastPort=5", "Log", "1", "[Settings]\r\nLastPort=5\r\nLog=1\r\n"},
      {"key on the last line with no line end", "[Settings]\r\nLog=0", "Log", "1", "[Settings]\r\nLog=1\r\n"},
      {"new section after a last line with no line end", "[Other]\r\nx=1", "Log", "1",
       "[Other]\r\nx=1\r\n[Settings]\r\nLog=1\r\n"},
      {"first of repeated sections", "[Settings]\r\nA=1\r\n[Other]\r\n[Settings]\r\nLog=0\r\n", "Log", "1",
       "[Settings]\r\nA=1\r\nLog=1\r\n[Other]\r\n[Settings]\r\nLog=0\r\n"},
      {"first of repeated keys", "[Settings]\r\nLog=0\r\nLog=2\r\n", "Log", "1", "[Settings]\r\nLog=1\r\nLog=2\r\n"},
      {"LF and CR line ends kept", "[Settings]\nA=1\nLog=0\rB=2\r", "Log", "1", "[Settings]\nA=1\nLog=1\r\nB=2\r"},
      {"header without its bracket", "[Settings\r\nLog=0\r\n", "Log", "1",
       "[Settings\r\nLog=0\r\n[Settings]\r\nLog=1\r\n"},
      {"comment and garbage kept", "[Settings]\r\n;Log=0\r\n\x01\xFF garbage\r\n", "Log", "1",
       "[Settings]\r\n;Log=0\r\n\x01\xFF garbage\r\nLog=1\r\n"},
      {"NUL bytes kept", WithNul("[Settings]\r\nA=\0\r\n\0[Settings]\r\nLog=0\r\n"), "Log", "1",
       WithNul("[Settings]\r\nA=\0\r\n\0[Settings]\r\nLog=1\r\n")},
      {"new section after a NUL", WithNul("x\0y"), "Log", "1", WithNul("x\0y\r\n[Settings]\r\nLog=1\r\n")},
      {"UTF-8 mark kept, value stored as UTF-8", "\xEF\xBB\xBF[Settings]\r\n", "LastServer", "сервер",
       "\xEF\xBB\xBF[Settings]\r\nLastServer=сервер\r\n"},
      {"value cut at its first line break", "[Settings]\r\n", "LastServer", "host\r\nSyncMethod=4",
       "[Settings]\r\nLastServer=host\r\n"},
      {"empty value", "[Settings]\r\nLastPort=123\r\n", "LastPort", "", "[Settings]\r\nLastPort=\r\n"},
  };
  for (const Case& c : cases) {
    files_.Files.clear();
    // Calling File() would create an empty file, and this row needs none at all.
    if (c.name != std::string("no file")) File() = c.before;
    ini_.WriteString("Settings", c.key, c.value);
    EXPECT_EQ(File(), c.after) << c.name;
    // For the value with a line break, find gives 4 and "host" is left; written whole, it would
    // have added a SyncMethod line to the file. A value without a CR gives npos, which keeps it
    // whole.
    const std::string expected_back = std::string(c.value).substr(0, std::string(c.value).find('\r'));
    EXPECT_EQ(ini_.ReadString("Settings", c.key, "DEF"), expected_back) << c.name;
  }
}

// The file has no UTF-8 mark, so text is stored in the one-byte code page and read back as UTF-8.
// A character the code page lacks is lost for good: ï comes back as a question mark.
TEST_F(IniFileTest, CyrillicIsStoredAsWindows1251Bytes) {
  ini_.WriteString("Settings", "LastServer", "время.сервер.рф");
  EXPECT_EQ(File(), "[Settings]\r\nLastServer=\xE2\xF0\xE5\xEC\xFF.\xF1\xE5\xF0\xE2\xE5\xF0.\xF0\xF4\r\n");
  EXPECT_EQ(ini_.ReadString("Settings", "LastServer", ""), "время.сервер.рф");
  ini_.WriteString("Settings", "LastServer", "naïve");  // no place in 1251
  EXPECT_EQ(ini_.ReadString("Settings", "LastServer", ""), "na?ve");
}

// The limit applies to reading and counts characters, not bytes: 2047 letters ж come back as 4094
// bytes of UTF-8, while the file holds all 3000 at one byte each.
TEST_F(IniFileTest, ALongValueIsWrittenWholeAndReadBackAs2047Characters) {
  const std::string latin(3000, 'n');
  ini_.WriteString("Settings", "LastServer", latin);
  EXPECT_EQ(File(), "[Settings]\r\nLastServer=" + latin + "\r\n");
  EXPECT_EQ(ini_.ReadString("Settings", "LastServer", ""), latin.substr(0, 2047));

  std::string cyrillic;
  for (int i = 0; i < 3000; ++i) cyrillic += "ж";
  ini_.WriteString("Settings", "LastServer", cyrillic);
  EXPECT_EQ(File().size(), std::string("[Settings]\r\nLastServer=\r\n").size() + 3000);
  std::string first_2047;
  for (int i = 0; i < 2047; ++i) first_2047 += "ж";
  EXPECT_EQ(ini_.ReadString("Settings", "LastServer", ""), first_2047);
}

TEST_F(IniFileTest, IntegersAndBooleansAreReadThroughTheConversion) {
  struct Case {
    const char* stored;  // nullptr: no key
    int32_t integer;     // with default 1000
    bool boolean;        // with default true
  };
  // Text that is not a 32-bit integer gives the default: 2147483648 is one above the largest, and
  // $123456789 needs more than 32 bits, while $FFFFFFFF just fills them and reads as -1. A leading
  // zero does not mean octal: 010 is 10. As a boolean, a number other than 0 is true.
  const Case cases[] = {
      {nullptr, 1000, true}, {"", 1000, true},   {"0x3E8", 1000, true}, {"$3E8", 1000, true},
      {"x3E8", 1000, true},  {"+1000", 1000, true}, {"010", 10, true},  {"12x", 1000, true},
      {"1 2", 1000, true},   {"123.0", 1000, true}, {"2147483648", 1000, true}, {"-2147483648", INT32_MIN, true},
      {"$FFFFFFFF", -1, true}, {"$123456789", 1000, true}, {"true", 1000, true}, {"yes", 1000, true},
      {"false", 1000, true}, {"2", 2, true},      {"-1", -1, true},     {"0", 0, false},
      {" 5 ", 5, true},  // the blanks around a value are not part of it
  };
  for (const Case& c : cases) {
    files_.Files.clear();
    if (c.stored != nullptr) File() = "[Settings]\r\nKey=" + std::string(c.stored) + "\r\n";
    const std::string label = c.stored == nullptr ? "(no key)" : c.stored;
    EXPECT_EQ(ini_.ReadInteger("Settings", "Key", 1000), c.integer) << label;
    EXPECT_EQ(ini_.ReadBool("Settings", "Key", true), c.boolean) << label;
  }
  File() = "[Settings]\r\nKey=yes\r\n";
  // With a default of false the same text gives false, so "yes" is not understood as true but
  // falls back.
  EXPECT_FALSE(ini_.ReadBool("Settings", "Key", false));

  ini_.WriteBool("Settings", "Key", true);
  EXPECT_EQ(ini_.ReadString("Settings", "Key", ""), "1");
  ini_.WriteBool("Settings", "Key", false);
  EXPECT_EQ(ini_.ReadString("Settings", "Key", ""), "0");
}

TEST_F(IniFileTest, AFileThatCannotBeReadReadsAsMissing) {
  File() = "[Settings]\r\nLastPort=5\r\n";
  files_.Unreadable.insert(kPath);
  EXPECT_EQ(ini_.ReadString("Settings", "LastPort", "123"), "123");
  EXPECT_EQ(ini_.ReadInteger("Settings", "LastPort", 123), 123);
}

// A file over the bound is not read at all: its keys read as missing.
TEST_F(IniFileTest, AFileOverTheBoundReadsAsMissing) {
  File() = "[Settings]\r\nLastPort=5\r\n";
  EXPECT_EQ(ini_.ReadInteger("Settings", "LastPort", 123), 5);
  // Adds blanks after the key's line until the file is one byte over, so the size is the only
  // reason LastPort no longer reads as 5.
  File().resize(kMaxIniFileBytes + 1, ' ');
  EXPECT_EQ(ini_.ReadInteger("Settings", "LastPort", 123), 123);
}

// In a folder that refuses new files (a per-machine install, for a standard
// user) the file that is there is held and rewritten in place: each write
// keeps every other key, one after another.
TEST_F(IniFileTest, AFolderThatRefusesNewFilesStillTakesWritesToTheExistingFile) {
  File() = "; by hand\r\n[Settings]\r\nSyncMethod=2\r\n";
  files_.RefuseNewFilesIn.insert("C:\\Program Files\\Horalink");
  ini_.WriteString("Settings", "LastServer", "время.рф");
  ini_.WriteString("Settings", "SyncMethod", "1");
  EXPECT_EQ(File(), "; by hand\r\n[Settings]\r\nSyncMethod=1\r\nLastServer=\xE2\xF0\xE5\xEC\xFF.\xF0\xF4\r\n");
  const std::string path = kPath;
  // The read comes after the lock and the rewrite before the unlock, so no other writer can change
  // the text in between. The second write reads again and so keeps the LastServer of the first.
  EXPECT_EQ(files_.Calls, (std::vector<std::string> {"lock " + path, "read " + path, "rewrite " + path, "unlock " + path,
                                                      "lock " + path, "read " + path, "rewrite " + path,
                                                      "unlock " + path}));
  EXPECT_TRUE(files_.Held.empty());
}

TEST_F(IniFileTest, AWriteThatCannotBeMadeRaisesAndLeavesTheFileAsItWas) {
  struct Case {
    const char* name;
    void (*inject)(FakeFileSystem&);
  };
  const Case cases[] = {
      {"read-only file", [](FakeFileSystem& files) { files.ReadOnly.insert(kPath); }},
      {"replace refused", [](FakeFileSystem& files) { files.ReplacesBeforeFailure = 0; }},
      // Writing over a file that could not be read would lose its other keys.
      {"file that cannot be read", [](FakeFileSystem& files) { files.Unreadable.insert(kPath); }},
      {"file over the bound", [](FakeFileSystem& files) { files.Files[kPath].resize(kMaxIniFileBytes + 1, ' '); }},
      // Another program holds it longer than a writer waits.
      {"file held by another program", [](FakeFileSystem& files) { files.Held.insert(kPath); }},
      {"read-only file in a folder that refuses new files",
       [](FakeFileSystem& files) {
         files.RefuseNewFilesIn.insert("C:\\Program Files\\Horalink");
         files.ReadOnly.insert(kPath);
       }},
  };
  for (const Case& c : cases) {
    // Clears the switches of the row before. ini_ goes on working with files_, as the object stays
    // the same and only its contents are replaced.
    files_ = FakeFileSystem();
    File() = "[Settings]\r\nSyncMethod=2\r\nDailyTimerInterval=60\r\n";
    c.inject(files_);
    // Taken after inject, because the row over the bound changes the file itself.
    const std::string before = File();
    try {
      // The value is already 2, so a writer that skipped unchanged values would raise nothing and
      // fail here.
      ini_.WriteString("Settings", "SyncMethod", "2");
      ADD_FAILURE() << "no error: " << c.name;
    } catch (const EIniFileException& e) {
      EXPECT_EQ(e.Message(), "Unable to write to C:\\Program Files\\Horalink\\Settings.ini") << c.name;
    }
    EXPECT_EQ(File(), before) << c.name;
  }
}

// In a folder that refuses new files a missing file cannot be made: the
// write raises and leaves nothing behind.
TEST_F(IniFileTest, AWriteOfAMissingFileInAFolderThatRefusesNewFilesRaises) {
  files_.RefuseNewFilesIn.insert("C:\\Program Files\\Horalink");
  EXPECT_THROW(ini_.WriteString("Settings", "SyncMethod", "0"), EIniFileException);
  EXPECT_TRUE(files_.Files.empty());
  EXPECT_TRUE(files_.Held.empty());
}

TEST_F(IniFileTest, KeysWrittenBeforeAFailureStayWritten) {
  File() = "[Settings]\r\nSyncMethod=1\r\n";
  // LastServer and LastPort use up the two replaces, and LastTimeOut raises. Each write is
  // complete in itself, so nothing is rolled back, and the exception leaves write_all before
  // MinutesTimerInterval is tried.
  files_.ReplacesBeforeFailure = 2;
  auto write_all = [this] {
    ini_.WriteString("Settings", "LastServer", "a");
    ini_.WriteString("Settings", "LastPort", "1");
    ini_.WriteString("Settings", "LastTimeOut", "2");
    ini_.WriteString("Settings", "MinutesTimerInterval", "3");
  };
  EXPECT_THROW(write_all(), EIniFileException);
  EXPECT_EQ(File(), "[Settings]\r\nSyncMethod=1\r\nLastServer=a\r\nLastPort=1\r\n");
}

// A deterministic stream of bytes, most of them printable, some line ends.
std::string Garbage(size_t size, uint32_t seed) {
  std::string bytes;
  bytes.reserve(size);
  for (size_t i = 0; i < size; ++i) {
    seed = seed * 1664525u + 1013904223u;
    const uint32_t r = seed >> 24;
    // The literal has seven characters and its closing NUL, so indexes 0 to 7 are inside it, and
    // both 6 and 7 give a NUL. From 8 up the number itself becomes the byte.
    bytes += r < 8 ? "\r\n=[];\0"[r] : static_cast<char>(r);
  }
  return bytes;
}

TEST_F(IniFileTest, AnyFileReadsWithoutHarmAndKeepsEveryByteWhenWritten) {
  struct Case {
    const char* name;
    std::string bytes;
  };
  // The row under the bound leaves 64 bytes free. The write adds 19 for the section and its key,
  // and at most 2 to end the last line, so the file can still be read afterwards.
  const Case cases[] = {
      {"binary garbage", Garbage(50'000, 1)},
      {"just under the bound", Garbage(kMaxIniFileBytes - 64, 2)},
      {"garbage without NUL", [] {
         std::string bytes = Garbage(20'000, 3);
         for (char& c : bytes) c = c == '\0' ? 'z' : c;
         return bytes;
       }()},
      {"lines of 100000 characters", std::string(100'000, '[') + "\n" + std::string(100'000, '=') + "\r" +
                                         std::string(100'000, 'x')},
      {"UTF-16 with its mark", WithNul("\xFF\xFE[\0S\0]\0\r\0\n\0L\0o\0g\0=\0" "0\0\r\0\n\0")},
  };
  for (const Case& c : cases) {
    File() = c.bytes;
    EXPECT_EQ(ini_.ReadString("Settings", "Log", "DEF"), "DEF") << c.name;
    ini_.WriteString("Settings", "Log", "1");
    // With no section found, the write adds the header and the key together, so the "line" looked
    // for is two lines long.
    EXPECT_TRUE(IsBeforeWithLineInserted(c.bytes, File(), "[Settings]\r\nLog=1\r\n")) << c.name;
    EXPECT_EQ(ini_.ReadString("Settings", "Log", "DEF"), "1") << c.name;
  }
}

}  // namespace
}  // namespace horalink::settings
