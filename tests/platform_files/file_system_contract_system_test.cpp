// This system's files, in a private temporary directory: the file system
// contract, and on Windows a replace that waits briefly for another program
// holding the file.
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>
#include <vector>

#include "file_system_contract.h"
#include "support/utf8_path.h"

#ifdef _WIN32
#include <windows.h>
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

TEST(SystemFileSystem, ASecondExclusiveHolderWaitsForTheFirstToLetGo) {
  SystemFileSystemUnderTest under_test;
  const std::string path = under_test.PathIn("Log.txt");
  auto first = under_test.Files().OpenExclusive(path);
  const auto start = std::chrono::steady_clock::now();
  std::thread release([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    first.reset();
  });
  auto second = under_test.Files().OpenExclusive(path);
  const auto waited = std::chrono::steady_clock::now() - start;
  release.join();
  EXPECT_GE(waited, std::chrono::milliseconds(150));
}

TEST(SystemFileSystem, AppendsUnderExclusiveUseFromSeveralThreadsLoseNoLine) {
  SystemFileSystemUnderTest under_test;
  const std::string path = under_test.PathIn("Log.txt");
  constexpr int kThreads = 4;
  constexpr int kAppends = 20;
  std::vector<std::thread> writers;
  for (int t = 0; t < kThreads; ++t) {
    writers.emplace_back([&, t] {
      auto files = platform::CreateFileSystem();
      for (int i = 0; i < kAppends; ++i) {
        auto held = files->OpenExclusive(path);
        held->Replace(held->ReadAll() + std::to_string(t) + "-" + std::to_string(i) + "\r\n");
      }
    });
  }
  for (std::thread& writer : writers) writer.join();
  const std::string content = under_test.Content(path).value_or("");
  size_t lines = 0;
  for (size_t at = content.find("\r\n"); at != std::string::npos; at = content.find("\r\n", at + 2)) ++lines;
  EXPECT_EQ(lines, static_cast<size_t>(kThreads * kAppends));
  EXPECT_EQ(under_test.Names(), std::vector<std::string> {"Log.txt"});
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

#endif

}  // namespace

HORALINK_INSTANTIATE_FILE_SYSTEM_CONTRACT(SystemFileSystem, SystemFileSystemFactory());

}  // namespace horalink::testing
