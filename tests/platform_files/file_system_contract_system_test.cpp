// This system's files, in a private temporary directory: the file system
// contract; holders of both kinds waiting for each other across threads and
// file system objects; reads waiting for a holder; the system's text for an
// over-long read; and on Windows a replace that waits briefly for another
// program holding the file.
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>
#include <thread>
#include <vector>

#include "file_system_contract.h"
#include "support/utf8_path.h"

#ifdef _WIN32
#include <windows.h>
#include <sddl.h>

#include "platform/win32/text_win32.h"
#else
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace horalink::testing {
namespace {

namespace fs = std::filesystem;

class SystemFileSystemUnderTest final : public TFileSystemUnderTest {
 public:
  SystemFileSystemUnderTest() {
    const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
    directory_ = fs::temp_directory_path() / ("horalink-files-" + std::to_string(stamp));
    fs::create_directories(directory_);
  }

  ~SystemFileSystemUnderTest() override {
    std::error_code ignored;
    if (!previous_directory_.empty()) fs::current_path(previous_directory_, ignored);
#ifdef _WIN32
    for (const auto& entry : fs::directory_iterator(directory_, ignored)) {
      SetFileAttributesW(entry.path().c_str(), FILE_ATTRIBUTE_NORMAL);
    }
#endif
    fs::remove_all(directory_, ignored);
  }

  platform::IFileSystem& Files() override { return *files_; }
  std::string Directory() override { return PathToUtf8(directory_); }
  std::string PathIn(const std::string& name) override { return PathToUtf8(directory_ / Utf8ToPath(name)); }
  std::string PathInMissingDirectory(const std::string& name) override {
    return PathToUtf8(directory_ / "gone" / Utf8ToPath(name));
  }

  std::vector<std::string> Names() override {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(directory_)) names.push_back(PathToUtf8(entry.path().filename()));
    return names;
  }

  std::optional<std::string> Content(const std::string& path) override {
    std::ifstream file(Utf8ToPath(path), std::ios::binary);
    if (!file) return std::nullopt;
    return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  }

  void WorkInDirectory() override {
    if (previous_directory_.empty()) previous_directory_ = fs::current_path();
    fs::current_path(directory_);
  }

  bool MakeReadOnly(const std::string& path) override {
#ifdef _WIN32
    return SetFileAttributesW(Utf8ToPath(path).c_str(), FILE_ATTRIBUTE_READONLY) != 0;
#else
    return ::geteuid() != 0 && ::chmod(path.c_str(), 0444) == 0;
#endif
  }

  void RefuseNewFiles() override { files_ = platform::CreateFileSystem({Directory()}); }

  bool ReadOnlyRefusesWrites() override {
#ifdef _WIN32
    // Asks the system directly, on a read-only file of its own.
    const std::wstring probe = Utf8ToPath(PathIn("read-only probe")).wstring();
    HANDLE created =
        CreateFileW(probe.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_READONLY, nullptr);
    if (created == INVALID_HANDLE_VALUE) return false;
    CloseHandle(created);
    HANDLE reopened =
        CreateFileW(probe.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    const bool refused = reopened == INVALID_HANDLE_VALUE;
    if (!refused) CloseHandle(reopened);
    SetFileAttributesW(probe.c_str(), FILE_ATTRIBUTE_NORMAL);
    DeleteFileW(probe.c_str());
    return refused;
#else
    return ::geteuid() != 0;
#endif
  }

 private:
  std::unique_ptr<platform::IFileSystem> files_ = platform::CreateFileSystem();
  fs::path directory_;
  fs::path previous_directory_;
};

TFileSystemFactory SystemFileSystemFactory() {
  return {"System", [] { return std::make_unique<SystemFileSystemUnderTest>(); }};
}

// The two kinds of holder: a program that may make files in the folder (it
// holds the lock file) and one that may not (it holds the file itself).
struct THolders {
  const char* name;
  bool first_refused;
  bool second_refused;
};
constexpr THolders kHolderPairs[] = {
    {"both may make files", false, false},
    {"neither may make files", true, true},
    {"the first may, the second may not", false, true},
    {"the first may not, the second may", true, false},
};

// A second holder, in this process through another handle or in another
// program, waits until the first lets go and then reads what it wrote.
TEST(SystemFileSystem, ASecondExclusiveHolderWaitsForTheFirstToLetGo) {
  for (const THolders& holders : kHolderPairs) {
    SCOPED_TRACE(holders.name);
    SystemFileSystemUnderTest under_test;
    const std::string path = under_test.PathIn("Log.txt");
    under_test.Files().WriteFileBytes(path, "old\r\n");
    const auto files_of = [&](bool refused) {
      return platform::CreateFileSystem({refused ? under_test.Directory() : std::string()});
    };
    const auto first_files = files_of(holders.first_refused);
    const auto second_files = files_of(holders.second_refused);
    auto first = first_files->OpenExclusive(path);
    const auto start = std::chrono::steady_clock::now();
    std::thread release([&] {
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
      first->Replace("old\r\nfirst\r\n");
      first.reset();
    });
    auto second = second_files->OpenExclusive(path);
    const auto waited = std::chrono::steady_clock::now() - start;
    release.join();
    EXPECT_GE(waited, std::chrono::milliseconds(150));
    EXPECT_EQ(second->ReadAll(kNoBound), "old\r\nfirst\r\n");
    second->Replace("old\r\nfirst\r\nsecond\r\n");
    second.reset();
    EXPECT_EQ(under_test.Content(path), "old\r\nfirst\r\nsecond\r\n");
    EXPECT_EQ(under_test.Names(), std::vector<std::string> {"Log.txt"});
  }
}

// Threads append to one log, each through a file system of its own, some
// where the folder takes new files and some where it refuses them: every line
// arrives, and nothing but the log is left in the folder.
TEST(SystemFileSystem, AppendsUnderExclusiveUseFromSeveralThreadsLoseNoLine) {
  struct TCase {
    const char* name;
    bool refused[4];
  };
  const TCase cases[] = {
      {"all may make files", {false, false, false, false}},
      {"none may make files", {true, true, true, true}},
      {"half may make files", {false, true, false, true}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    SystemFileSystemUnderTest under_test;
    const std::string path = under_test.PathIn("Log.txt");
    under_test.Files().WriteFileBytes(path, "");
    constexpr int kThreads = 4;
    constexpr int kAppends = 20;
    std::vector<std::thread> writers;
    for (int t = 0; t < kThreads; ++t) {
      writers.emplace_back([&, t] {
        auto files = platform::CreateFileSystem({c.refused[t] ? under_test.Directory() : std::string()});
        for (int i = 0; i < kAppends; ++i) {
          auto held = files->OpenExclusive(path);
          held->Replace(held->ReadAll(kNoBound) + std::to_string(t) + "-" + std::to_string(i) + "\r\n");
        }
      });
    }
    for (std::thread& writer : writers) writer.join();
    std::vector<std::string> expected;
    for (int t = 0; t < kThreads; ++t) {
      for (int i = 0; i < kAppends; ++i) expected.push_back(std::to_string(t) + "-" + std::to_string(i));
    }
    std::vector<std::string> lines;
    const std::string content = under_test.Content(path).value_or("");
    for (size_t at = 0, end; (end = content.find("\r\n", at)) != std::string::npos; at = end + 2) {
      lines.push_back(content.substr(at, end - at));
    }
    std::sort(expected.begin(), expected.end());
    std::sort(lines.begin(), lines.end());
    EXPECT_EQ(lines, expected);
    EXPECT_EQ(under_test.Names(), std::vector<std::string> {"Log.txt"});
  }
}

// While a program that may not make files holds the file, a reader waits for
// it to let go, so it never reads a half-done rewrite; the reader then gets
// the whole new content.
TEST(SystemFileSystem, AReadWaitsForAHolderOfTheFileItself) {
  SystemFileSystemUnderTest under_test;
  const std::string path = under_test.PathIn("Settings.ini");
  under_test.Files().WriteFileBytes(path, "old\r\n");
  const auto holder_files = platform::CreateFileSystem({under_test.Directory()});
  auto held = holder_files->OpenExclusive(path);
  held->Replace("new\r\n");
  const auto start = std::chrono::steady_clock::now();
  std::thread release([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    held->Replace("newer\r\n");
    held.reset();
  });
  const std::string read = under_test.Files().ReadFileBytes(path, kNoBound);
  const auto waited = std::chrono::steady_clock::now() - start;
  release.join();
  EXPECT_GE(waited, std::chrono::milliseconds(150));
  EXPECT_EQ(read, "newer\r\n");
}

// The cause of a refused over-long read is the system's own text for it.
TEST(SystemFileSystem, AnOverLongReadGivesTheSystemsTextForAFileTooLarge) {
  SystemFileSystemUnderTest under_test;
  const std::string path = under_test.PathIn("Settings.ini");
  under_test.Files().WriteFileBytes(path, "12345");
#ifdef _WIN32
  // Windows has its own words for it; Wine has none, and the number stands in.
  const std::string cause = platform::win32::Win32ErrorText(ERROR_FILE_TOO_LARGE);
#else
  const std::string cause = std::generic_category().message(EFBIG);
#endif
  try {
    under_test.Files().ReadFileBytes(path, 4);
    ADD_FAILURE() << "no error";
  } catch (const platform::EFOpenError& e) {
    EXPECT_EQ(e.Message(), "Cannot open file \"" + path + "\". " + cause);
  }
}

#ifdef _WIN32

// Opens the file as another program would, and closes it after hold_ms.
class HeldFile {
 public:
  HeldFile(const std::string& path, DWORD sharing, int hold_ms)
      : handle_(CreateFileW(Utf8ToPath(path).c_str(), GENERIC_READ, sharing, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr)),
        release_([this, hold_ms] {
          std::this_thread::sleep_for(std::chrono::milliseconds(hold_ms));
          CloseHandle(handle_);
        }) {}
  ~HeldFile() { release_.join(); }
  bool IsOpen() const { return handle_ != INVALID_HANDLE_VALUE; }

 private:
  HANDLE handle_;
  std::thread release_;
};

TEST(SystemFileSystem, AReplaceWaitsBrieflyForAProgramThatHoldsTheFile) {
  struct Case {
    const char* holder;
    DWORD sharing;
    int hold_ms;
    bool replaced;
  };
  const Case cases[] = {
      {"a reader of ours, for a moment", FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, 120, true},
      {"another program, for a moment", FILE_SHARE_READ, 120, true},
      {"another program, for long", FILE_SHARE_READ, 3000, false},
  };
  SystemFileSystemUnderTest under_test;
  const std::string path = under_test.PathIn("Settings.ini");
  for (const Case& c : cases) {
    under_test.Files().WriteFileBytes(path, "old");
    HeldFile held(path, c.sharing, c.hold_ms);
    ASSERT_TRUE(held.IsOpen()) << c.holder;
    EXPECT_EQ(under_test.Files().ReplaceFileContent(path, "new"), c.replaced) << c.holder;
    EXPECT_EQ(under_test.Content(path), c.replaced ? "new" : "old") << c.holder;
    EXPECT_EQ(under_test.Names(), std::vector<std::string> {"Settings.ini"}) << c.holder;
  }
}

// The file's rights as SDDL (its DACL only); empty when they cannot be read.
std::wstring FileRights(const std::string& path) {
  const std::wstring wide = Utf8ToPath(path).wstring();
  constexpr SECURITY_INFORMATION kDacl = DACL_SECURITY_INFORMATION;
  DWORD needed = 0;
  GetFileSecurityW(wide.c_str(), kDacl, nullptr, 0, &needed);
  std::vector<unsigned char> descriptor(needed);
  if (needed == 0 || !GetFileSecurityW(wide.c_str(), kDacl, descriptor.data(), needed, &needed)) return {};
  wchar_t* text = nullptr;
  if (!ConvertSecurityDescriptorToStringSecurityDescriptorW(descriptor.data(), SDDL_REVISION_1, kDacl, &text,
                                                            nullptr)) {
    return {};
  }
  std::wstring rights(text);
  LocalFree(text);
  return rights;
}

// A replace in one step keeps the rights the file had: in an install folder
// the package gives users write access on the file itself, which a new file
// made in the folder would not inherit.
TEST(SystemFileSystem, AReplaceInOneStepKeepsTheFilesOwnRights) {
  SystemFileSystemUnderTest under_test;
  const std::string path = under_test.PathIn("Settings.ini");
  under_test.Files().WriteFileBytes(path, "old");
  const wchar_t kRights[] = L"D:PAI(A;;FA;;;SY)(A;;FA;;;BA)(A;;0x1201bf;;;BU)";
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  ASSERT_TRUE(ConvertStringSecurityDescriptorToSecurityDescriptorW(kRights, SDDL_REVISION_1, &descriptor, nullptr));
  const BOOL set = SetFileSecurityW(Utf8ToPath(path).c_str(), DACL_SECURITY_INFORMATION, descriptor);
  LocalFree(descriptor);
  ASSERT_TRUE(set);
  const std::wstring before = FileRights(path);
  if (before.find(L"0x1201bf;;;BU") == std::wstring::npos) {
    GTEST_SKIP() << "this file system keeps no rights of a file's own (Wine where the disk has no extended attributes)";
  }

  ASSERT_TRUE(under_test.Files().ReplaceFileContent(path, "new"));
  EXPECT_EQ(under_test.Content(path), "new");
  EXPECT_EQ(FileRights(path), before);
  EXPECT_EQ(under_test.Names(), std::vector<std::string> {"Settings.ini"});
}

#endif

}  // namespace

HORALINK_INSTANTIATE_FILE_SYSTEM_CONTRACT(SystemFileSystem, SystemFileSystemFactory());

}  // namespace horalink::testing
