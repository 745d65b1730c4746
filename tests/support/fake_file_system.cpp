// An in-memory file system for tests, with injectable failures.
#include "support/fake_file_system.h"

namespace horalink::testing {

bool FakeFileSystem::FileExists(const std::string& path) { return Files.count(FullPath(path)) != 0; }

std::string FakeFileSystem::FullPath(const std::string& path) {
  const bool absolute = path.find(':') != std::string::npos || (!path.empty() && (path[0] == '\\' || path[0] == '/'));
  return absolute ? path : WorkingDirectory + path;
}

std::string FakeFileSystem::ReadFileBytes(const std::string& path) {
  const std::string full_path = FullPath(path);
  Calls.push_back("read " + full_path);
  const auto file = Files.find(full_path);
  if (file == Files.end()) {
    throw platform::EFOpenError(platform::CannotOpenFileMessage(full_path, "The system cannot find the file specified."));
  }
  if (Unreadable.count(full_path) != 0) {
    throw platform::EFOpenError(platform::CannotOpenFileMessage(full_path, FailureCause));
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
  if (ReadOnly.count(full_path) != 0) {
    throw platform::EFCreateError(platform::CannotCreateFileMessage(full_path, FailureCause));
  }
  Files[full_path] = std::string(bytes);
}

bool FakeFileSystem::ReplaceFileContent(const std::string& path, std::string_view bytes) {
  const std::string full_path = FullPath(path);
  Calls.push_back("replace " + full_path);
  if (InMissingDirectory(full_path) || ReadOnly.count(full_path) != 0 || ReplacesBeforeFailure == 0) return false;
  if (ReplacesBeforeFailure > 0) --ReplacesBeforeFailure;
  Files[full_path] = std::string(bytes);
  return true;
}

bool FakeFileSystem::InMissingDirectory(const std::string& full_path) const {
  for (const std::string& directory : MissingDirectories) {
    if (full_path.size() > directory.size() && full_path.compare(0, directory.size(), directory) == 0 &&
        (full_path[directory.size()] == '\\' || full_path[directory.size()] == '/')) {
      return true;
    }
  }
  return false;
}

}  // namespace horalink::testing
