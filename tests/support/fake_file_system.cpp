// An in-memory file system for tests, with injectable failures.
#include "support/fake_file_system.h"

namespace horalink::testing {
namespace {

// An exclusive use of one fake file, released when it is destroyed.
class FakeExclusiveFile final : public platform::IExclusiveFile {
 public:
  FakeExclusiveFile(FakeFileSystem& files, std::string full_path) : files_(files), full_path_(std::move(full_path)) {}
  // Destruction is what releases the path, so a test that wants to take it again must first
  // destroy this object. The object keeps a reference to the file system, which therefore has to
  // outlive it.
  ~FakeExclusiveFile() override {
    files_.Held.erase(full_path_);
    files_.Calls.push_back("unlock " + full_path_);
  }

  std::string ReadAll(uint64_t max_bytes) override {
    // A missing file reads as empty and leaves no "read" in Calls; an existing one goes through
    // ReadFileBytes, so Unreadable and max_bytes can still make it throw.
    return files_.Files.count(full_path_) != 0 ? files_.ReadFileBytes(full_path_, max_bytes) : std::string();
  }

  void Replace(std::string_view bytes) override {
    if (!files_.ReplaceFileContent(full_path_, bytes)) {
      throw platform::EFCreateError(platform::CannotCreateFileMessage(full_path_, files_.FailureCause));
    }
  }

 private:
  FakeFileSystem& files_;
  std::string full_path_;
};

}  // namespace

bool FakeFileSystem::FileExists(const std::string& path) { return Files.count(FullPath(path)) != 0; }

std::string FakeFileSystem::FullPath(const std::string& path) {
  // A colon anywhere or a leading separator makes a path absolute: "a.txt" becomes
  // "C:\Work\a.txt", while "\a.txt" stays as it is. A path already made full passes through
  // unchanged, so methods can hand full paths to one another.
  const bool absolute = path.find(':') != std::string::npos || (!path.empty() && (path[0] == '\\' || path[0] == '/'));
  return absolute ? path : WorkingDirectory + path;
}

std::string FakeFileSystem::ReadFileBytes(const std::string& path, uint64_t max_bytes) {
  const std::string full_path = FullPath(path);
  // Recorded before the checks, so failed reads show up in Calls too.
  Calls.push_back("read " + full_path);
  const auto file = Files.find(full_path);
  if (file == Files.end()) {
    throw platform::EFOpenError(platform::CannotOpenFileMessage(full_path, "The system cannot find the file specified."));
  }
  if (Unreadable.count(full_path) != 0) {
    throw platform::EFOpenError(platform::CannotOpenFileMessage(full_path, FailureCause));
  }
  // The bound is inclusive: with max_bytes 10, a file of 10 bytes is returned and one of 11
  // throws.
  if (file->second.size() > max_bytes) {
    throw platform::EFOpenError(platform::CannotOpenFileMessage(full_path, TooLargeCause));
  }
  return file->second;
}

void FakeFileSystem::WriteFileBytes(const std::string& path, std::string_view bytes) {
  const std::string full_path = FullPath(path);
  Calls.push_back("write " + full_path);
  if (InMissingDirectory(full_path)) {
    throw platform::EFCreateError(
        platform::CannotCreateFileMessage(full_path, "The system cannot find the path specified."));
  }
  if (ReadOnly.count(full_path) != 0 || RefusesNewFile(full_path)) {
    throw platform::EFCreateError(platform::CannotCreateFileMessage(full_path, FailureCause));
  }
  Files[full_path] = std::string(bytes);
}

bool FakeFileSystem::ReplaceFileContent(const std::string& path, std::string_view bytes) {
  const std::string full_path = FullPath(path);
  // Asks about a sibling name because RefusesNewFile is false for a file that exists. For an
  // existing "C:\App\a.ini" in a refusing folder, "C:\App\a.ini.tmp" still reveals the refusal,
  // and the call is recorded as "rewrite".
  const bool in_refusing_folder = RefusesNewFile(full_path + ".tmp");
  Calls.push_back((in_refusing_folder ? "rewrite " : "replace ") + full_path);
  if (InMissingDirectory(full_path) || ReadOnly.count(full_path) != 0 || ReplacesBeforeFailure == 0) return false;
  if (in_refusing_folder && Files.count(full_path) == 0) return false;
  // Only a replace that passed the checks above uses up the count. From 2, two succeed and the
  // third returns false; a negative value is never changed, so it sets no limit.
  if (ReplacesBeforeFailure > 0) --ReplacesBeforeFailure;
  Files[full_path] = std::string(bytes);
  return true;
}

std::unique_ptr<platform::IExclusiveFile> FakeFileSystem::OpenExclusive(const std::string& path) {
  const std::string full_path = FullPath(path);
  Calls.push_back("lock " + full_path);
  if (InMissingDirectory(full_path)) {
    throw platform::EFCreateError(
        platform::CannotCreateFileMessage(full_path, "The system cannot find the path specified."));
  }
  // A refusing folder stops the lock only when the file itself is missing too; an existing file
  // can be held without a new one beside it.
  if (RefusesNewFile(full_path + ".lock") && Files.count(full_path) == 0) {
    throw platform::EFCreateError(platform::CannotCreateFileMessage(full_path, FailureCause));
  }
  // The insertion both tests and takes the hold, so a path the test put in Held fails in the same
  // way as one opened twice.
  if (!Held.insert(full_path).second) {
    throw platform::EFCreateError(platform::CannotCreateFileMessage(full_path, HeldCause));
  }
  return std::make_unique<FakeExclusiveFile>(*this, full_path);
}

bool FakeFileSystem::CanWrite(const std::string& path) {
  const std::string full_path = FullPath(path);
  Calls.push_back("can-write " + full_path);
  return ReadOnly.count(full_path) == 0 && !InMissingDirectory(full_path) && !RefusesNewFile(full_path);
}

bool FakeFileSystem::MakeFolder(const std::string& path) {
  std::string folder = FullPath(path);
  while (!folder.empty() && (folder.back() == '\\' || folder.back() == '/')) folder.pop_back();
  Calls.push_back("mkdir " + folder);
  // A folder listed as missing does not count as lying below itself, so it can be made. With
  // "C:\A" and "C:\A\B" both missing, "C:\A\B" fails until "C:\A" has been made.
  if (InMissingDirectory(folder)) return false;  // its parent is missing
  MissingDirectories.erase(folder);
  return true;
}

bool FakeFileSystem::InMissingDirectory(const std::string& full_path) const {
  for (const std::string& directory : MissingDirectories) {
    // The size check keeps the index below in range, and the separator check keeps "C:\Data2\x"
    // from matching "C:\Data".
    if (full_path.size() > directory.size() && full_path.compare(0, directory.size(), directory) == 0 &&
        (full_path[directory.size()] == '\\' || full_path[directory.size()] == '/')) {
      return true;
    }
  }
  return false;
}

bool FakeFileSystem::RefusesNewFile(const std::string& full_path) const {
  // Only the immediate parent folder is looked up, so a refusal does not extend to subfolders.
  const size_t separator = full_path.find_last_of("\\/");
  return separator != std::string::npos && RefuseNewFilesIn.count(full_path.substr(0, separator)) != 0 &&
         Files.count(full_path) == 0;
}

}  // namespace horalink::testing
