// An in-memory file system for tests: files are a map of full paths to bytes,
// every directory exists but those named missing, and failures of reading,
// writing and replacing can be injected per path, as can folders that refuse
// new files.
#pragma once

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/file_system.h"

namespace horalink::testing {

class FakeFileSystem final : public platform::IFileSystem {
 public:
  // The files, by full path.
  std::map<std::string, std::string> Files;
  // What a relative path is taken from.
  std::string WorkingDirectory = "C:\\Work\\";

  // Directories that do not exist (full paths, no trailing separator): no
  // file in or below one can be created, written or replaced.
  std::set<std::string> MissingDirectories;
  // Folders (full paths, no trailing separator) that refuse new files, as a
  // per-machine install folder does to a standard user: a file there that
  // exists is read, written and rewritten in place, and held through itself
  // ("rewrite <path>" in Calls for a replace); a missing one is not created.
  std::set<std::string> RefuseNewFilesIn;
  // Paths that cannot be opened for reading (the file's content stays).
  std::set<std::string> Unreadable;
  // Paths whose file cannot be written or replaced, as a read-only file.
  std::set<std::string> ReadOnly;
  // When not negative: this many more replaces succeed, then every one fails.
  int ReplacesBeforeFailure = -1;
  // Paths held for exclusive use: by another program (set by the test) or
  // by an exclusive file of this one that is still open. Taking a held
  // path fails at once, as if the wait for it had run out.
  std::set<std::string> Held;
  std::string HeldCause = "The process cannot access the file because it is being used by another process.";
  // The cause the injected failures give.
  std::string FailureCause = "Access is denied.";
  // The cause a read of a file over its bound gives.
  std::string TooLargeCause = "The file size exceeds the limit allowed and cannot be saved.";

  // The operations in order: "read <path>", "write <path>", "replace <path>"
  // (or "rewrite <path>" in place), "lock <path>" and "unlock <path>" around
  // an exclusive use.
  std::vector<std::string> Calls;

  bool FileExists(const std::string& path) override;
  std::string FullPath(const std::string& path) override;
  std::string ReadFileBytes(const std::string& path, uint64_t max_bytes) override;
  void WriteFileBytes(const std::string& path, std::string_view bytes) override;
  bool ReplaceFileContent(const std::string& path, std::string_view bytes) override;
  // False for a path in ReadOnly or in a missing directory, or a missing file
  // in a folder that refuses new files; "can-write <path>" in Calls.
  bool CanWrite(const std::string& path) override;
  // The folder no longer missing; "mkdir <path>" in Calls.
  bool MakeFolder(const std::string& path) override;
  std::unique_ptr<platform::IExclusiveFile> OpenExclusive(const std::string& path) override;

 private:
  // Whether a full path lies in or below one of MissingDirectories.
  bool InMissingDirectory(const std::string& full_path) const;
  // Whether a full path names a file that does not exist in a folder of RefuseNewFilesIn.
  bool RefusesNewFile(const std::string& full_path) const;
};

}  // namespace horalink::testing
