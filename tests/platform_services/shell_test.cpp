// The system's shell: under Wine it starts programs; natively it starts nothing.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "platform/shell.h"
#include "support/utf8_path.h"

#ifdef _WIN32
#include <windows.h>

#include "platform/win32/text_win32.h"
#endif

namespace horalink::platform {
namespace {

namespace fs = std::filesystem;

// A folder with a Cyrillic name under the temporary folder, emptied at the
// start and removed at the end as far as the system lets it.
class ShellFolder {
 public:
  explicit ShellFolder(const std::string& utf8_name) {
    path_ = fs::temp_directory_path() / fs::path(reinterpret_cast<const char8_t*>(utf8_name.c_str()));
    // A program started in the folder by an earlier run may still hold it.
    std::error_code ignored;
    fs::remove_all(path_, ignored);
    fs::create_directories(path_);
  }
  // A program started there may still be running in it for a moment.
  ~ShellFolder() {
    for (int attempt = 0; attempt < 20; ++attempt) {
      std::error_code error;
      fs::remove_all(path_, error);
      if (!error) return;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
  }
  const fs::path& Path() const { return path_; }
  std::string Utf8() const { return testing::PathToUtf8(path_); }

 private:
  fs::path path_;
};

// Whether the file appears within the time limit.
bool Appears(const fs::path& file, std::chrono::milliseconds limit) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < end) {
    if (fs::exists(file)) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return fs::exists(file);
}

#ifdef _WIN32

// The command interpreter, started in the given folder with the given
// parameters, writes a file there; with the verb "open" and with the default verb.
TEST(Shell, StartsAProgramInTheGivenFolder) {
  for (const std::string verb : {"open", ""}) {
    SCOPED_TRACE("verb \"" + verb + "\"");
    const ShellFolder folder("horalink-shell-Тест-" + (verb.empty() ? std::string("default") : verb));
    const fs::path started = folder.Path() / "started.txt";
    ASSERT_FALSE(fs::exists(started));
    CreateShell()->Execute(0, verb, "cmd.exe", "/c echo x> started.txt", folder.Utf8(), kShowHide);
    EXPECT_TRUE(Appears(started, std::chrono::seconds(20)));
  }
}

#else

// The programs it would start are Windows programs: nothing is run.
TEST(Shell, StartsNothingOutsideWindows) {
  const ShellFolder folder("horalink-shell-Тест");
  const fs::path started = folder.Path() / "started.txt";
  ASSERT_FALSE(fs::exists(started));
  CreateShell()->Execute(0, "open", "/bin/sh", "-c 'echo x > started.txt'", folder.Utf8(), kShowNormal);
  CreateShell()->Execute(0, "", "touch", "started.txt", folder.Utf8(), kShowNormal);
  EXPECT_FALSE(Appears(started, std::chrono::milliseconds(300)));
}

#endif

}  // namespace
}  // namespace horalink::platform
