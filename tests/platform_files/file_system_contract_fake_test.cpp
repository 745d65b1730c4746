// The file system contract on the in-memory file system that the programs' tests use.
#include "file_system_contract.h"
#include "support/fake_file_system.h"

namespace horalink::testing {
namespace {

// Adapts FakeFileSystem to the interface the shared contract tests drive, and instantiates those
// tests with it. The factory's function makes a new object at each call, so files stored through
// one object are not seen by another. Names and Content look straight into the fake's stored files
// instead of going through Files(), so they show what was really kept.
constexpr char kDirectory[] = "C:\\Work\\Contract";
constexpr char kMissingDirectory[] = "C:\\Work\\Contract\\gone";

class FakeFileSystemUnderTest final : public TFileSystemUnderTest {
 public:
  FakeFileSystemUnderTest() { files_.MissingDirectories.insert(kMissingDirectory); }

  platform::IFileSystem& Files() override { return files_; }
  std::string Directory() override { return kDirectory; }
  std::string PathIn(const std::string& name) override { return std::string(kDirectory) + "\\" + name; }
  std::string PathInMissingDirectory(const std::string& name) override {
    return std::string(kMissingDirectory) + "\\" + name;
  }

  std::vector<std::string> Names() override {
    const std::string prefix = std::string(kDirectory) + "\\";
    std::vector<std::string> names;
    for (const auto& [path, bytes] : files_.Files) {
      // Keeps direct children only: C:\Work\Contract\a.txt gives a.txt, while
      // C:\Work\Contract\gone\a.txt gives gone\a.txt, which its backslash rules out.
      const std::string rest = path.substr(0, prefix.size()) == prefix ? path.substr(prefix.size()) : std::string();
      if (!rest.empty() && rest.find('\\') == std::string::npos) names.push_back(rest);
    }
    return names;
  }

  std::optional<std::string> Content(const std::string& path) override {
    const auto file = files_.Files.find(path);
    if (file == files_.Files.end()) return std::nullopt;
    return file->second;
  }

  void WorkInDirectory() override { files_.WorkingDirectory = std::string(kDirectory) + "\\"; }

  bool MakeReadOnly(const std::string& path) override {
    // The set holds full paths, so a relative name is resolved before it goes in.
    files_.ReadOnly.insert(files_.FullPath(path));
    return true;
  }

  bool ReadOnlyRefusesWrites() override { return true; }

  void RefuseNewFiles() override { files_.RefuseNewFilesIn.insert(kDirectory); }

 private:
  FakeFileSystem files_;
};

TFileSystemFactory FakeFileSystemFactory() {
  return {"Fake", [] { return std::make_unique<FakeFileSystemUnderTest>(); }};
}

}  // namespace

HORALINK_INSTANTIATE_FILE_SYSTEM_CONTRACT(FakeFileSystem, FakeFileSystemFactory());

}  // namespace horalink::testing
