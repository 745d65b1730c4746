// The real file services on files in a private temporary directory: whole-file
// reads and writes, the one-step replace, and the errors that name the file.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>
#include <vector>

#include "platform/file_system.h"
#include "support/utf8_path.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace horalink::platform {
namespace {

namespace fs = std::filesystem;

// Runs the object from CreateFileSystem against real files and compares what it reports with what
// the standard library sees on the disk. Every test gets a directory of its own, made before it
// and removed after it, so a test may list the whole directory to show that no temporary or lock
// file stayed behind. The tests of exclusive use and of waiting rely on threads and real sleeps,
// so they depend on the order in which holders open and let go.
std::string Utf8(const fs::path& path) { return testing::PathToUtf8(path); }
fs::path PathOf(const std::string& utf8) { return testing::Utf8ToPath(utf8); }

class FileSystemTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The clock's tick count gives each test a directory name of its own, so files of an earlier
    // test do not turn up in Names().
    const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
    directory_ = fs::temp_directory_path() / ("horalink-files-" + std::to_string(stamp));
    fs::create_directories(directory_);
  }
  void TearDown() override {
    std::error_code ignored;
#ifdef _WIN32
    // Windows refuses to delete a file marked read-only, and some tests set that mark, so it is
    // cleared before the directory is removed.
    for (const auto& entry : fs::directory_iterator(directory_, ignored)) {
      SetFileAttributesW(entry.path().c_str(), FILE_ATTRIBUTE_NORMAL);
    }
#endif
    fs::remove_all(directory_, ignored);
  }

  // The full UTF-8 path of a name in the test's directory.
  std::string PathIn(const std::string& name) const { return Utf8(directory_ / PathOf(name)); }

  // The names in the test's directory.
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(directory_)) names.push_back(Utf8(entry.path().filename()));
    return names;
  }

  // Reads through the standard library, not through files_, so a mistake shared by the service's
  // reads and writes cannot hide. A file that cannot be opened also gives an empty string; a test
  // that expects empty content therefore checks Names() as well.
  static std::string Content(const std::string& path) {
    std::ifstream file(PathOf(path), std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  }

  std::unique_ptr<IFileSystem> files_ = CreateFileSystem();
  fs::path directory_;
};

TEST_F(FileSystemTest, BytesWrittenAreReadBackExactly) {
  const std::string path = PathIn("Настройки.ini");  // a Cyrillic name reaches the system intact
  const std::string bytes("[Settings]\r\nA=\xC0\xFF\r\n\0tail\n\r", 23);
  EXPECT_FALSE(files_->FileExists(path));
  files_->WriteFileBytes(path, bytes);
  EXPECT_TRUE(files_->FileExists(path));
  EXPECT_TRUE(fs::exists(PathOf(path)));
  EXPECT_EQ(files_->ReadFileBytes(path), bytes);

  // Writing nothing over a longer file must cut it to zero bytes, with none of the old content
  // left.
  files_->WriteFileBytes(path, "");
  EXPECT_EQ(files_->ReadFileBytes(path), "");
  EXPECT_FALSE(files_->FileExists(Utf8(directory_)));  // a directory is not a file
}

TEST_F(FileSystemTest, ALargeFileIsReadWhole) {
  std::string bytes;
  // Grows until the text passes 3,000,000 bytes. The number in each line makes a lost, repeated or
  // swapped piece of the file show up in the comparison.
  for (int i = 0; bytes.size() < 3'000'000; ++i) bytes += "Line " + std::to_string(i) + "\r\n";
  files_->WriteFileBytes(PathIn("big.txt"), bytes);
  EXPECT_EQ(files_->ReadFileBytes(PathIn("big.txt")), bytes);
}

TEST_F(FileSystemTest, FailuresNameTheFullPathAndTheSystemsCause) {
  const std::string missing_directory = PathIn("no such folder");
  const std::string path = missing_directory + (fs::path::preferred_separator == '\\' ? "\\" : "/") + "Log.txt";
  struct Case {
    std::function<void()> action;
    std::string prefix;
  };
  const Case cases[] = {
      {[&] { files_->ReadFileBytes(path); }, "Cannot open file \"" + path + "\". "},
      {[&] { files_->WriteFileBytes(path, "x"); }, "Cannot create file \"" + path + "\". "},
  };
  for (const Case& c : cases) {
    try {
      c.action();
      ADD_FAILURE() << "no error for " << c.prefix;
    } catch (const Exception& e) {
      const std::string& message = e.Message();
      // Stops the test when the prefix is wrong, because taking the cause from a message shorter
      // than the prefix would throw.
      ASSERT_EQ(message.substr(0, c.prefix.size()), c.prefix);
      const std::string cause = message.substr(c.prefix.size());
      EXPECT_FALSE(cause.empty()) << message;
      EXPECT_NE(cause.back(), '.') << message;
      EXPECT_NE(cause.back(), ' ') << message;
    }
  }
  // The loop above catches the general Exception, so the exact type of each error is checked here:
  // a failed read and a failed write raise different ones.
  EXPECT_THROW(files_->ReadFileBytes(path), EFOpenError);
  EXPECT_THROW(files_->WriteFileBytes(path, "x"), EFCreateError);
}

TEST_F(FileSystemTest, ARelativePathIsNamedInFullInTheError) {
  const fs::path previous = fs::current_path();
  fs::current_path(directory_);
  try {
    files_->ReadFileBytes("Missing.txt");
    ADD_FAILURE() << "no error";
  } catch (const EFOpenError& e) {
    EXPECT_EQ(e.Message().find("Cannot open file \"" + PathIn("Missing.txt") + "\". "), 0u) << e.Message();
  }
  EXPECT_EQ(files_->FullPath("Missing.txt"), PathIn("Missing.txt"));
  // The working directory belongs to the whole process, and Windows does not remove a directory
  // that is in use as one, so it is set back before TearDown.
  fs::current_path(previous);
}

TEST_F(FileSystemTest, ReplaceCreatesOrReplacesAndLeavesNoOtherFile) {
  const std::string path = PathIn("Settings.ini");
  EXPECT_TRUE(files_->ReplaceFileContent(path, "first\r\n"));
  EXPECT_EQ(Content(path), "first\r\n");
  EXPECT_TRUE(files_->ReplaceFileContent(path, "second"));
  EXPECT_EQ(Content(path), "second");
  EXPECT_TRUE(files_->ReplaceFileContent(path, ""));
  EXPECT_EQ(Content(path), "");
  EXPECT_EQ(Names(), std::vector<std::string> {"Settings.ini"});
}

TEST_F(FileSystemTest, ReplaceInAMissingDirectoryFailsAndCreatesNothing) {
  const std::string path = PathIn("gone") + (fs::path::preferred_separator == '\\' ? "\\" : "/") + "Settings.ini";
  EXPECT_FALSE(files_->ReplaceFileContent(path, "x"));
  EXPECT_TRUE(Names().empty());
}

TEST_F(FileSystemTest, AnExclusiveFileReadsAndReplacesAndLeavesNoLockBehind) {
  const std::string path = PathIn("Log.txt");
  {
    auto held = files_->OpenExclusive(path);
    EXPECT_EQ(held->ReadAll(), "");  // no file yet
    held->Replace("one\r\n");
    EXPECT_EQ(held->ReadAll(), "one\r\n");
    held->Replace("one\r\ntwo\r\n");
  }
  EXPECT_EQ(Content(path), "one\r\ntwo\r\n");
  EXPECT_EQ(Names(), std::vector<std::string> {"Log.txt"});
}

TEST_F(FileSystemTest, ASecondHolderWaitsForTheFirstToLetGo) {
  const std::string path = PathIn("Log.txt");
  auto first = files_->OpenExclusive(path);
  // Taken before the thread starts, so the measured wait covers its whole 200 ms sleep. The bound
  // of 150 ms leaves some slack, while an open that did not wait would return almost at once.
  const auto start = std::chrono::steady_clock::now();
  std::thread release([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    first.reset();
  });
  auto second = files_->OpenExclusive(path);
  const auto waited = std::chrono::steady_clock::now() - start;
  release.join();
  EXPECT_GE(waited, std::chrono::milliseconds(150));
}

TEST_F(FileSystemTest, AHolderThatKeepsTheFileMakesTheWaitRunOutWithAnErrorNamingIt) {
  const std::string path = PathIn("Log.txt");
  // Stays held to the end of the test, so the second open on this same thread can finish only by
  // giving up.
  auto first = files_->OpenExclusive(path);
  try {
    files_->OpenExclusive(path);
    FAIL() << "the file was taken twice";
  } catch (const EFCreateError& error) {
    EXPECT_EQ(error.Message().rfind("Cannot create file \"" + path + "\". ", 0), 0u) << error.Message();
  }
}

TEST_F(FileSystemTest, AppendsUnderExclusiveUseFromSeveralThreadsLoseNoLine) {
  const std::string path = PathIn("Log.txt");
  constexpr int kThreads = 4;
  constexpr int kAppends = 20;
  std::vector<std::thread> writers;
  for (int t = 0; t < kThreads; ++t) {
    writers.emplace_back([&, t] {
      // A file system object for each thread shows that the exclusion works between objects and
      // does not rest on state inside one of them.
      auto files = CreateFileSystem();
      for (int i = 0; i < kAppends; ++i) {
        auto held = files->OpenExclusive(path);
        // Reading and replacing happen under one hold. Without it two threads could read the same
        // text, and the later Replace would wipe out the other's line. The hold ends with each
        // pass of the loop, so the threads take turns.
        held->Replace(held->ReadAll() + std::to_string(t) + "-" + std::to_string(i) + "\r\n");
      }
    });
  }
  for (std::thread& writer : writers) writer.join();
  const std::string content = Content(path);
  size_t lines = 0;
  for (size_t at = content.find("\r\n"); at != std::string::npos; at = content.find("\r\n", at + 2)) ++lines;
  // 4 threads with 20 appends each must leave 80 line ends.
  EXPECT_EQ(lines, static_cast<size_t>(kThreads * kAppends));
  EXPECT_EQ(Names(), std::vector<std::string> {"Log.txt"});
}

#ifdef _WIN32

TEST_F(FileSystemTest, AReadOnlyFileIsNotReplaced) {
  const std::string path = PathIn("Settings.ini");
  files_->WriteFileBytes(path, "old\r\n");
  ASSERT_TRUE(SetFileAttributesW(PathOf(path).c_str(), FILE_ATTRIBUTE_READONLY));
  // The refusal comes back as false here, while Replace on an exclusively held file raises an
  // error for the same cause.
  EXPECT_FALSE(files_->ReplaceFileContent(path, "new\r\n"));
  EXPECT_EQ(Content(path), "old\r\n");
  EXPECT_EQ(Names(), std::vector<std::string> {"Settings.ini"});
}

TEST_F(FileSystemTest, AnExclusiveReplaceOfAReadOnlyFileRaisesAndKeepsTheLines) {
  const std::string path = PathIn("Log.txt");
  files_->WriteFileBytes(path, "old\r\n");
  ASSERT_TRUE(SetFileAttributesW(PathOf(path).c_str(), FILE_ATTRIBUTE_READONLY));
  // Opening must succeed although the file is read-only; only the Replace that follows is expected
  // to raise.
  auto held = files_->OpenExclusive(path);
  EXPECT_THROW(held->Replace("new\r\n"), EFCreateError);
  EXPECT_EQ(Content(path), "old\r\n");
}

// Opens the file as another program would, and closes it after hold_ms.
class HeldFile {
 public:
  HeldFile(const std::string& path, DWORD sharing, int hold_ms)
      : handle_(CreateFileW(PathOf(path).c_str(), GENERIC_READ, sharing, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr)),
        release_([this, hold_ms] {
          std::this_thread::sleep_for(std::chrono::milliseconds(hold_ms));
          CloseHandle(handle_);
        }) {}
  // Waits until the handle is closed, so the next case can write the file again. A std::thread
  // destroyed without a join would end the program.
  ~HeldFile() { release_.join(); }
  bool IsOpen() const { return handle_ != INVALID_HANDLE_VALUE; }

 private:
  // Must stay declared before release_: members are initialised in this order, and the thread uses
  // the handle.
  HANDLE handle_;
  std::thread release_;
};

TEST_F(FileSystemTest, AReplaceWaitsBrieflyForAProgramThatHoldsTheFile) {
  struct Case {
    const char* holder;
    DWORD sharing;
    int hold_ms;
    bool replaced;
  };
  // The first holder shares everything, the others only reading, which keeps writers and deleters
  // out while the handle is open. A hold of 120 ms must be outlasted by the replace, and one of
  // 3000 ms must not.
  const Case cases[] = {
      {"a reader of ours, for a moment", FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, 120, true},
      {"another program, for a moment", FILE_SHARE_READ, 120, true},
      {"another program, for long", FILE_SHARE_READ, 3000, false},
  };
  const std::string path = PathIn("Settings.ini");
  for (const Case& c : cases) {
    files_->WriteFileBytes(path, "old");
    HeldFile held(path, c.sharing, c.hold_ms);
    ASSERT_TRUE(held.IsOpen()) << c.holder;
    EXPECT_EQ(files_->ReplaceFileContent(path, "new"), c.replaced) << c.holder;
    // In the long case the holder still has the file open at this point; the read works because
    // the holder shares reading.
    EXPECT_EQ(Content(path), c.replaced ? "new" : "old") << c.holder;
    EXPECT_EQ(Names(), std::vector<std::string> {"Settings.ini"}) << c.holder;
  }
}

#endif

}  // namespace
}  // namespace horalink::platform
