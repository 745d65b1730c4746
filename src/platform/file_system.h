// Whole-file reads and writes of the operating system's files, and their errors.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/exception.h"

namespace horalink::platform {

// A file could not be created or written: "Cannot create file "<full path>". <cause>".
class EFCreateError : public Exception {
 public:
  using Exception::Exception;
};

// A file could not be opened or read: "Cannot open file "<full path>". <cause>".
class EFOpenError : public Exception {
 public:
  using Exception::Exception;
};

// The message of EFCreateError for a full path and the system's description of the cause.
std::string CannotCreateFileMessage(std::string_view full_path, std::string_view cause);
// The message of EFOpenError for a full path and the system's description of the cause.
std::string CannotOpenFileMessage(std::string_view full_path, std::string_view cause);

// A file this caller holds for itself alone from its opening until it is
// released: every other holder, in this process or another, waits meanwhile,
// so a read followed by a replace loses nobody else's change.
//
// The hold is a lock file "<path>.lock" beside the file where the folder lets
// this program make one. Where the folder refuses new files (a per-machine
// install folder, for a standard user) and the file exists, the hold is a
// lock on the file itself, and Replace rewrites the file in place under it;
// the two kinds of holder wait for each other, so a program that may make
// files there and one that may not still take turns.
class IExclusiveFile {
 public:
  virtual ~IExclusiveFile() = default;

  // Every byte of the file; empty when there is no file. Raises EFOpenError,
  // also when the file holds more than max_bytes.
  virtual std::string ReadAll(uint64_t max_bytes) = 0;

  // Replaces the file's content, creating the file when there is none (as
  // IFileSystem::ReplaceFileContent). Raises EFCreateError with the system's
  // cause when it cannot; the file then keeps its old content, except that a
  // rewrite in place cut off half-way by a failing disk may leave a part.
  virtual void Replace(std::string_view bytes) = 0;
};

// The file services of the operating system. Paths are UTF-8; content is bytes.
class IFileSystem {
 public:
  virtual ~IFileSystem() = default;

  // Whether a file (not a directory) exists at path.
  virtual bool FileExists(const std::string& path) = 0;

  // The full path of path, relative ones taken from the working directory.
  virtual std::string FullPath(const std::string& path) = 0;

  // Every byte of the file. The file is opened with sharing that lets others
  // read, write, and replace or delete it meanwhile; a rewrite in place by a
  // holder of the file is waited for (up to kExclusiveWaitMs), so no half of
  // one is read. Raises EFOpenError, also when the file holds more than
  // max_bytes (the system's "file too large" as the cause): nothing beyond the
  // bound is read into memory.
  virtual std::string ReadFileBytes(const std::string& path, uint64_t max_bytes) = 0;

  // Creates the file, or empties the one that exists, and writes bytes to it.
  // Raises EFCreateError, also when the writing itself fails.
  virtual void WriteFileBytes(const std::string& path, std::string_view bytes) = 0;

  // Replaces the file's content in one step, creating the file when there is
  // none: a reader sees either the old or the new content, never a part, and a
  // write cut off half-way leaves the old file. Where the folder refuses new
  // files (so no temporary file can be made) and the file exists, the file is
  // rewritten in place, whole, under a lock on the file itself, and flushed;
  // readers wait for that lock. Returns false when it cannot be done
  // (read-only file or directory, no room, file held by another program); the
  // file then keeps its old content and no temporary file is left.
  virtual bool ReplaceFileContent(const std::string& path, std::string_view bytes) = 0;

  // Whether this program may write the file at path, found by trying: an
  // existing file is opened for writing and closed again, unchanged; for a
  // missing one a new file is made there and removed again. Raises nothing.
  virtual bool CanWrite(const std::string& path) = 0;

  // Makes the folder at path (full path, its parent existing). True when the
  // folder exists afterwards, made now or before.
  virtual bool MakeFolder(const std::string& path) = 0;

  // Takes the file at path for this caller alone, waiting up to
  // kExclusiveWaitMs while another holder has it. The file need not exist.
  // Raises EFCreateError, naming path, when it cannot be taken.
  virtual std::unique_ptr<IExclusiveFile> OpenExclusive(const std::string& path) = 0;
};

// How long OpenExclusive waits for another holder to let go.
constexpr int kExclusiveWaitMs = 2000;

// How the real file services are made. The programs use the defaults.
struct TFileSystemOptions {
  // For tests, which run where every folder lets them make files: a folder
  // (full path, no trailing separator) in which making a new file fails with
  // "access denied", as a per-machine install folder refuses it to standard
  // users. Files already there may still be opened, read and written.
  std::string RefuseNewFilesIn;
};

// The real file services of this system.
std::unique_ptr<IFileSystem> CreateFileSystem(const TFileSystemOptions& options = {});

}  // namespace horalink::platform
