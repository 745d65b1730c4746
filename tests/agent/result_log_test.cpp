// The log's cap and line rules, and the loads and clears over the file.
#include <gtest/gtest.h>

#include <algorithm>

#include "agent/result_log.h"
#include "support/fake_file_system.h"

namespace horalink::agent {
namespace {

// count lines "lN" each followed by CR LF.
std::string Lines(int count, const char* end = "\r\n") {
  std::string text;
  for (int i = 1; i <= count; ++i) text += "l" + std::to_string(i) + end;
  return text;
}

size_t CountLines(const std::string& text) {
  size_t count = 0;
  for (size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", at + 2)) ++count;
  return count;
}

TEST(ResultLog, AnAppendUnderTheCap) {
  struct TCase {
    const char* Name;
    std::string Old;
    int32_t Cap;
    size_t Lines;
    std::string First;  // the first line afterwards
  };
  const TCase cases[] = {
      {"missing or empty file", "", 1000, 1, "new"},
      {"999 lines at cap 1000", Lines(999), 1000, 1000, "l1"},
      {"1000 lines at cap 1000", Lines(1000), 1000, 1000, "l2"},
      {"cap 1", Lines(3), 1, 1, "new"},
      // A log far over its cap is cut to it by one append, in either form.
      {"1500 lines at cap 1000", Lines(1500), 1000, 1000, "l502"},
      {"5000 lines at cap 1000", Lines(5000), 1000, 1000, "l4002"},
      {"5000 LF lines at cap 1000", Lines(5000, "\n"), 1000, 1000, "l4002"},
      {"cap 0, empty log", "", 0, 1, "new"},
      {"cap -5, empty log", "", -5, 1, "new"},
      {"cap 0 with lines", Lines(4), 0, 1, "new"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const std::string text = AppendedLogText(c.Old, "new", c.Cap);
    EXPECT_EQ(CountLines(text), c.Lines);
    EXPECT_EQ(text.substr(0, text.find("\r\n")), c.First);
    EXPECT_EQ(text.substr(text.size() - 5), "new\r\n");
  }
}

TEST(ResultLog, LinesAreSplitAtAnyLineEndAndWrittenBackWithCrLf) {
  struct TCase {
    const char* Name;
    std::string Old;
    std::string After;
  };
  const TCase cases[] = {
      {"LF only", "a\nb\n", "a\r\nb\r\nnew\r\n"},
      {"no final line end", "a\r\nb", "a\r\nb\r\nnew\r\n"},
      {"lone CR", "a\rb\r\n", "a\r\nb\r\nnew\r\n"},
      {"empty lines count", "\r\n\n", "\r\n\r\nnew\r\n"},
      {"NUL ends the text", std::string("a\r\nb\0c\r\nd\r\n", 11), "a\r\nb\r\nnew\r\n"},
      {"bytes of the code page pass unchanged", "\xC2\xF0\xE5\xEC\xFF\x98\r\n", "\xC2\xF0\xE5\xEC\xFF\x98\r\nnew\r\n"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(AppendedLogText(c.Old, "new", 1000), c.After);
  }
}

TEST(ResultLog, ALoadCreatesAMissingLogAndAClearLeavesZeroBytes) {
  testing::FakeFileSystem files;
  const std::string path = "C:\\Agent\\Log.txt";
  EXPECT_TRUE(LoadResultLog(files, path).empty());
  EXPECT_EQ(files.Files.at(path), "");
  files.Files[path] = "\xC2\xF0\xE5\xEC\xFF\r\nb";
  // A log that exists is read even where it could not be held or written.
  files.Held.insert(path);
  EXPECT_EQ(LoadResultLog(files, path), (std::vector<std::string> {"Время", "b"}));
  files.Held.clear();
  ClearResultLog(files, path);
  EXPECT_EQ(files.Files.at(path), "");
  EXPECT_TRUE(files.Held.empty());
}

TEST(ResultLog, AClearThatCannotReplaceTheFileRaisesAndKeepsTheLines) {
  testing::FakeFileSystem files;
  const std::string path = "C:\\Agent\\Log.txt";
  files.Files[path] = "a\r\n";
  files.ReadOnly.insert(path);
  EXPECT_THROW(ClearResultLog(files, path), platform::EFCreateError);
  EXPECT_EQ(files.Files.at(path), "a\r\n");
  EXPECT_TRUE(files.Held.empty());
}

// In a folder that refuses new files, the log that is there is appended to,
// loaded and cleared, each change a rewrite in place under its hold, and no
// line is lost; a missing log there cannot be made.
TEST(ResultLog, InAFolderThatRefusesNewFilesTheLogThatIsThereIsKept) {
  testing::FakeFileSystem files;
  const std::string path = "C:\\Program Files\\Horalink\\Log.txt";
  files.RefuseNewFilesIn.insert("C:\\Program Files\\Horalink");
  files.Files[path] = "a\r\n";
  AppendResultLogLine(files, path, "b", 1000);
  AppendResultLogLine(files, path, "c", 1000);
  EXPECT_EQ(LoadResultLog(files, path), (std::vector<std::string> {"a", "b", "c"}));
  ClearResultLog(files, path);
  EXPECT_EQ(files.Files.at(path), "");
  AppendResultLogLine(files, path, "d", 1000);
  EXPECT_EQ(files.Files.at(path), "d\r\n");
  EXPECT_EQ(std::count(files.Calls.begin(), files.Calls.end(), "rewrite " + path), 4);
  EXPECT_EQ(std::count(files.Calls.begin(), files.Calls.end(), "replace " + path), 0);
  EXPECT_TRUE(files.Held.empty());

  files.Files.erase(path);
  EXPECT_THROW(AppendResultLogLine(files, path, "e", 1000), platform::EFCreateError);
  EXPECT_THROW(LoadResultLog(files, path), platform::EFCreateError);
  EXPECT_THROW(ClearResultLog(files, path), platform::EFCreateError);
  EXPECT_EQ(files.Files.count(path), 0u);
  EXPECT_TRUE(files.Held.empty());
}

// A log over its bound is refused by the append and the load, keeping its
// bytes; a clear, which reads nothing, still empties it.
TEST(ResultLog, ALogOverItsBoundIsRefusedButCanBeCleared) {
  testing::FakeFileSystem files;
  const std::string path = "C:\\Agent\\Log.txt";
  files.Files[path] = std::string(kMaxLogFileBytes, 'x');
  EXPECT_EQ(LoadResultLog(files, path).size(), 1u);  // at the bound: read
  files.Files[path] += 'x';
  EXPECT_THROW(AppendResultLogLine(files, path, "new", 1000), platform::EFOpenError);
  EXPECT_THROW(LoadResultLog(files, path), platform::EFOpenError);
  EXPECT_EQ(files.Files.at(path).size(), kMaxLogFileBytes + 1);
  EXPECT_TRUE(files.Held.empty());
  ClearResultLog(files, path);
  EXPECT_EQ(files.Files.at(path), "");
}

}  // namespace
}  // namespace horalink::agent
