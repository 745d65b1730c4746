// The file services on POSIX systems: open/read/write, mkstemp plus rename
// for a replace, a lock file under flock for exclusive use, and where the
// folder refuses new files a rewrite in place under an open-file-description
// lock on the file itself.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <system_error>
#include <thread>

#include "platform/file_system.h"

namespace horalink::platform {
namespace {

using Clock = std::chrono::steady_clock;

// How often a wait for a lock looks again.
constexpr auto kLockPoll = std::chrono::milliseconds(10);

// The byte a holder of the file itself locks: far beyond any real content, as
// on Windows, where the lock is enforced on the bytes it covers.
constexpr off_t kLockOffset = off_t {1} << 40;

std::string ErrnoText(int code) { return std::generic_category().message(code); }

// A file descriptor, closed when it goes out of scope.
class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  bool IsOpen() const { return fd_ >= 0; }
  int Get() const { return fd_; }
  // Gives the descriptor away; this no longer closes it.
  int Release() {
    const int fd = fd_;
    fd_ = -1;
    return fd;
  }

 private:
  int fd_;
};

// Writes every byte to fd; false on a failure, with errno set.
bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

// Reads the whole file from its start into bytes; EFBIG when it holds more
// than max_bytes, 0 when done, or the errno of a failure.
int ReadWhole(int fd, uint64_t max_bytes, std::string& bytes) {
  bytes.clear();
  struct stat info {};
  if (::fstat(fd, &info) != 0) return errno;
  if (static_cast<uint64_t>(info.st_size) > max_bytes) return EFBIG;
  // Room for the whole file at once: a log of the largest cap is megabytes.
  bytes.reserve(static_cast<size_t>(info.st_size));
  char buffer[65536];
  for (off_t at = 0;;) {
    const ssize_t n = ::pread(fd, buffer, sizeof buffer, at);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return errno;
    if (n == 0) return 0;
    if (bytes.size() + static_cast<size_t>(n) > max_bytes) return EFBIG;  // it grew meanwhile
    bytes.append(buffer, static_cast<size_t>(n));
    at += n;
  }
}

// Makes the file's content bytes, written from its start over the old, and
// flushes it to disk. A file that grows is first given room, so that a full
// disk refuses before an old byte is overwritten (where the file system can
// reserve room at all).
int RewriteInPlace(int fd, std::string_view bytes) {
  struct stat info {};
  if (::fstat(fd, &info) != 0) return errno;
  const off_t size = static_cast<off_t>(bytes.size());
  if (size > info.st_size) {
    const int reserved = ::posix_fallocate(fd, 0, size);
    if (reserved != 0 && reserved != EINVAL && reserved != EOPNOTSUPP) return reserved;
  }
  if (::lseek(fd, 0, SEEK_SET) != 0 || !WriteAll(fd, bytes) || ::ftruncate(fd, size) != 0 || ::fsync(fd) != 0) {
    return errno;
  }
  return 0;
}

// Sets (F_RDLCK, F_WRLCK) or clears (F_UNLCK) the lock on the byte at
// kLockOffset, owned by the open file description, so that two descriptors
// of one process exclude each other as two processes do.
bool SetLock(int fd, short type) {
  struct flock lock {};
  lock.l_type = type;
  lock.l_whence = SEEK_SET;
  lock.l_start = kLockOffset;
  lock.l_len = 1;
  return ::fcntl(fd, F_OFD_SETLK, &lock) == 0;
}

// Whether a lock was refused because another description has it.
bool IsHeldError(int code) { return code == EAGAIN || code == EACCES; }

// Takes the lock at kLockOffset, looking again until deadline while another
// description has it: 0, or the errno of a failure.
int TakeLock(int fd, short type, Clock::time_point deadline) {
  for (;;) {
    if (SetLock(fd, type)) return 0;
    const int code = errno;
    if (!IsHeldError(code) || Clock::now() >= deadline) return code;
    std::this_thread::sleep_for(kLockPoll);
  }
}

// The permission bits a new file gets from the process's umask.
mode_t NewFileMode() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

bool Exists(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0;
}

class PosixFileSystem final : public IFileSystem {
 public:
  explicit PosixFileSystem(const TFileSystemOptions& options) {
    if (!options.RefuseNewFilesIn.empty()) refused_folder_ = FullPath(options.RefuseNewFilesIn);
  }

  bool FileExists(const std::string& path) override {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && !S_ISDIR(info.st_mode);
  }

  std::string FullPath(const std::string& path) override {
    if (!path.empty() && path[0] == '/') return path;
    std::string directory(4096, '\0');
    if (::getcwd(directory.data(), directory.size()) == nullptr) return path;
    directory.resize(std::strlen(directory.c_str()));
    if (directory.empty() || directory.back() != '/') directory += '/';
    return directory + path;
  }

  std::string ReadFileBytes(const std::string& path, uint64_t max_bytes) override {
    const Descriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (!file.IsOpen()) RaiseOpenError(path, errno);
    // A holder rewriting the file in place has its lock: wait for it to
    // finish. A file system without such locks has no such holder either.
    int code = TakeLock(file.Get(), F_RDLCK, Clock::now() + std::chrono::milliseconds(kExclusiveWaitMs));
    if (IsHeldError(code)) RaiseOpenError(path, code);
    std::string bytes;
    code = ReadWhole(file.Get(), max_bytes, bytes);
    SetLock(file.Get(), F_UNLCK);
    if (code != 0) RaiseOpenError(path, code);
    return bytes;
  }

  void WriteFileBytes(const std::string& path, std::string_view bytes) override {
    if (RefusesNewFile(FullPath(path))) RaiseCreateError(path, EACCES);
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) throw EFCreateError(CannotCreateFileMessage(FullPath(path), ErrnoText(errno)));
    const bool written = WriteAll(fd, bytes);
    const int code = errno;
    if (::close(fd) != 0 || !written) {
      throw EFCreateError(CannotCreateFileMessage(FullPath(path), ErrnoText(written ? errno : code)));
    }
  }

  bool ReplaceFileContent(const std::string& path, std::string_view bytes) override {
    return ReplaceContent(path, bytes) == 0;
  }

  bool CanWrite(const std::string& path) override {
    const std::string full_path = FullPath(path);
    struct stat info {};
    if (::stat(full_path.c_str(), &info) == 0) {
      if (S_ISDIR(info.st_mode)) return false;
      const Descriptor file(::open(full_path.c_str(), O_WRONLY | O_CLOEXEC));
      return file.IsOpen();
    }
    if (RefusesNewFile(full_path)) return false;
    const Descriptor file(::open(full_path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
    if (!file.IsOpen()) return false;
    ::unlink(full_path.c_str());
    return true;
  }

  bool MakeFolder(const std::string& path) override {
    if (::mkdir(path.c_str(), 0777) == 0) return true;
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
  }

  std::unique_ptr<IExclusiveFile> OpenExclusive(const std::string& path) override;

  // ReplaceFileContent, with the errno of a failure (0 when done).
  int ReplaceContent(const std::string& path, std::string_view bytes) {
    const std::string full_path = FullPath(path);
    // rename() would replace a read-only file too; the file's own permission
    // decides, as it does on Windows.
    struct stat existing {};
    const bool exists = ::stat(full_path.c_str(), &existing) == 0;
    if (exists && ::access(full_path.c_str(), W_OK) != 0) return errno;

    const size_t slash = full_path.rfind('/');
    std::string temporary = full_path.substr(0, slash + 1) + "." + full_path.substr(slash + 1) + ".XXXXXX";
    const int fd = RefusesNewFile(temporary) ? (errno = EACCES, -1) : ::mkstemp(temporary.data());
    if (fd < 0) {
      const int code = errno;
      // The folder refuses new files: the file that is there is rewritten instead.
      return code == EACCES && exists ? ReplaceInPlace(full_path, bytes) : code;
    }
    const bool written = ::fchmod(fd, exists ? (existing.st_mode & 07777) : NewFileMode()) == 0 &&
                         WriteAll(fd, bytes) && ::fsync(fd) == 0;
    int code = written ? 0 : errno;
    if (::close(fd) != 0 && code == 0) code = errno;
    if (code == 0 && ::rename(temporary.c_str(), full_path.c_str()) != 0) code = errno;
    if (code != 0) ::unlink(temporary.c_str());
    return code;
  }

  // Whether making a new file at full_path is refused on purpose (see TFileSystemOptions).
  bool RefusesNewFile(const std::string& full_path) const {
    return !refused_folder_.empty() && full_path.size() > refused_folder_.size() + 1 &&
           full_path.compare(0, refused_folder_.size(), refused_folder_) == 0 &&
           full_path[refused_folder_.size()] == '/' &&
           full_path.find('/', refused_folder_.size() + 1) == std::string::npos && !Exists(full_path);
  }

  [[noreturn]] void RaiseOpenError(const std::string& path, int code) {
    throw EFOpenError(CannotOpenFileMessage(FullPath(path), ErrnoText(code)));
  }

  [[noreturn]] void RaiseCreateError(const std::string& path, int code) {
    throw EFCreateError(CannotCreateFileMessage(FullPath(path), ErrnoText(code)));
  }

 private:
  // Rewrites the existing file in place while holding its lock, for a replace
  // that no temporary file can serve.
  static int ReplaceInPlace(const std::string& full_path, std::string_view bytes) {
    const Descriptor file(::open(full_path.c_str(), O_RDWR | O_CLOEXEC));
    if (!file.IsOpen()) return errno;
    int code = TakeLock(file.Get(), F_WRLCK, Clock::now() + std::chrono::milliseconds(kExclusiveWaitMs));
    if (code != 0) return code;
    code = RewriteInPlace(file.Get(), bytes);
    SetLock(file.Get(), F_UNLCK);
    return code;
  }

  std::string refused_folder_;
};

// A file held for exclusive use. Either through its lock file "<path>.lock"
// under flock, removed when the holder lets go; or, where no lock file can be
// made, through the file itself, open for writing and locked at kLockOffset
// until it is let go.
class PosixExclusiveFile final : public IExclusiveFile {
 public:
  // Held through the lock file (file_fd is -1) or through the file itself,
  // locked (lock_fd is -1).
  PosixExclusiveFile(PosixFileSystem& files, std::string path, std::string lock_path, int lock_fd, int file_fd)
      : files_(files), path_(std::move(path)), lock_path_(std::move(lock_path)), lock_fd_(lock_fd), file_(file_fd) {}
  ~PosixExclusiveFile() override {
    if (lock_fd_ < 0) return;  // the file's own lock goes with its descriptor
    // Removed while still locked: a waiter that opened this lock file sees
    // it is no longer the named one and opens the next.
    ::unlink(lock_path_.c_str());
    ::close(lock_fd_);
  }
  PosixExclusiveFile(const PosixExclusiveFile&) = delete;
  PosixExclusiveFile& operator=(const PosixExclusiveFile&) = delete;

  std::string ReadAll(uint64_t max_bytes) override {
    if (!file_.IsOpen()) return files_.FileExists(path_) ? files_.ReadFileBytes(path_, max_bytes) : std::string();
    std::string bytes;
    const int code = ReadWhole(file_.Get(), max_bytes, bytes);
    if (code != 0) files_.RaiseOpenError(path_, code);
    return bytes;
  }

  void Replace(std::string_view bytes) override {
    const int code = file_.IsOpen() ? RewriteInPlace(file_.Get(), bytes) : files_.ReplaceContent(path_, bytes);
    if (code != 0) files_.RaiseCreateError(path_, code);
  }

 private:
  PosixFileSystem& files_;
  std::string path_;
  std::string lock_path_;
  int lock_fd_;
  Descriptor file_;
};

// Whether fd is the file that path names now.
bool IsNamedFile(int fd, const std::string& path) {
  struct stat held {};
  struct stat named {};
  return ::fstat(fd, &held) == 0 && ::stat(path.c_str(), &named) == 0 && held.st_dev == named.st_dev &&
         held.st_ino == named.st_ino;
}

// Whether a holder has the lock file (one left by a crashed holder is not held).
bool LockFileIsHeld(const std::string& lock_path) {
  const Descriptor fd(::open(lock_path.c_str(), O_RDONLY | O_CLOEXEC));
  if (!fd.IsOpen()) return errno != ENOENT;
  return ::flock(fd.Get(), LOCK_SH | LOCK_NB) != 0;
}

std::unique_ptr<IExclusiveFile> PosixFileSystem::OpenExclusive(const std::string& path) {
  const std::string full_path = FullPath(path);
  const std::string lock_path = full_path + ".lock";
  const auto deadline = Clock::now() + std::chrono::milliseconds(kExclusiveWaitMs);
  for (;;) {
    const int fd = RefusesNewFile(lock_path) ? (errno = EACCES, -1)
                                             : ::open(lock_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    int code = errno;
    if (fd >= 0) {
      if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
        if (!IsNamedFile(fd, lock_path)) {
          ::close(fd);
          continue;
        }
        auto held = std::make_unique<PosixExclusiveFile>(*this, path, lock_path, fd, -1);
        // A program that may not make the lock file holds the file itself:
        // wait until it lets go (any that comes later sees the lock file).
        if (FileExists(full_path)) {
          const Descriptor file(::open(full_path.c_str(), O_RDONLY | O_CLOEXEC));
          code = file.IsOpen() ? TakeLock(file.Get(), F_RDLCK, deadline) : 0;
          if (IsHeldError(code)) RaiseCreateError(path, code);
        }
        return held;
      }
      code = errno;
      ::close(fd);
      if (code != EWOULDBLOCK) RaiseCreateError(path, code);
    } else if (code == EACCES && !Exists(lock_path) && FileExists(full_path)) {
      // The folder refuses new files: hold the file itself.
      Descriptor file(::open(full_path.c_str(), O_RDWR | O_CLOEXEC));
      if (!file.IsOpen()) RaiseCreateError(path, errno);
      if (SetLock(file.Get(), F_WRLCK)) {
        // A holder of the lock file that came first goes on; let go and wait.
        if (!LockFileIsHeld(lock_path)) {
          return std::make_unique<PosixExclusiveFile>(*this, path, lock_path, -1, file.Release());
        }
        code = EWOULDBLOCK;
      } else {
        code = errno;
        if (!IsHeldError(code)) RaiseCreateError(path, code);
      }
    } else if (code == EACCES && Exists(lock_path)) {
      code = EWOULDBLOCK;  // a holder made the lock file meanwhile
    } else if (fd < 0) {
      RaiseCreateError(path, code);
    }
    if (Clock::now() >= deadline) RaiseCreateError(path, code);
    std::this_thread::sleep_for(kLockPoll);
  }
}

}  // namespace

std::unique_ptr<IFileSystem> CreateFileSystem(const TFileSystemOptions& options) {
  return std::make_unique<PosixFileSystem>(options);
}

}  // namespace horalink::platform
