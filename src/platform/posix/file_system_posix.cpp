// The file services on POSIX systems: open/read/write, mkstemp plus rename
// for a replace, and a lock file under flock for exclusive use.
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

std::string ErrnoText(int code) { return std::generic_category().message(code); }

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

// The permission bits a new file gets from the process's umask.
mode_t NewFileMode() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

class PosixFileSystem final : public IFileSystem {
 public:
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

  std::string ReadFileBytes(const std::string& path) override {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) throw EFOpenError(CannotOpenFileMessage(FullPath(path), ErrnoText(errno)));
    std::string bytes;
    // Room for the whole file at once: a log of the largest cap is megabytes.
    struct stat info {};
    if (::fstat(fd, &info) == 0 && info.st_size > 0) bytes.reserve(static_cast<size_t>(info.st_size));
    char buffer[65536];
    for (;;) {
      const ssize_t n = ::read(fd, buffer, sizeof buffer);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) {
        const int code = errno;
        ::close(fd);
        throw EFOpenError(CannotOpenFileMessage(FullPath(path), ErrnoText(code)));
      }
      if (n == 0) break;
      bytes.append(buffer, static_cast<size_t>(n));
    }
    ::close(fd);
    return bytes;
  }

  void WriteFileBytes(const std::string& path, std::string_view bytes) override {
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
    const int fd = ::mkstemp(temporary.data());
    if (fd < 0) return errno;
    const bool written = ::fchmod(fd, exists ? (existing.st_mode & 07777) : NewFileMode()) == 0 &&
                         WriteAll(fd, bytes) && ::fsync(fd) == 0;
    int code = written ? 0 : errno;
    if (::close(fd) != 0 && code == 0) code = errno;
    if (code == 0 && ::rename(temporary.c_str(), full_path.c_str()) != 0) code = errno;
    if (code != 0) ::unlink(temporary.c_str());
    return code;
  }

  [[noreturn]] void RaiseCreateError(const std::string& path, int code) {
    throw EFCreateError(CannotCreateFileMessage(FullPath(path), ErrnoText(code)));
  }
};

// A file held through its lock file "<path>.lock" under flock; the lock
// file is removed when the holder lets go.
class PosixExclusiveFile final : public IExclusiveFile {
 public:
  PosixExclusiveFile(PosixFileSystem& files, std::string path, std::string lock_path, int lock_fd)
      : files_(files), path_(std::move(path)), lock_path_(std::move(lock_path)), lock_fd_(lock_fd) {}
  ~PosixExclusiveFile() override {
    // Removed while still locked: a waiter that opened this lock file sees
    // it is no longer the named one and opens the next.
    ::unlink(lock_path_.c_str());
    ::close(lock_fd_);
  }
  PosixExclusiveFile(const PosixExclusiveFile&) = delete;
  PosixExclusiveFile& operator=(const PosixExclusiveFile&) = delete;

  std::string ReadAll() override { return files_.FileExists(path_) ? files_.ReadFileBytes(path_) : std::string(); }

  void Replace(std::string_view bytes) override {
    const int code = files_.ReplaceContent(path_, bytes);
    if (code != 0) files_.RaiseCreateError(path_, code);
  }

 private:
  PosixFileSystem& files_;
  std::string path_;
  std::string lock_path_;
  int lock_fd_;
};

// Whether fd is the file that path names now.
bool IsNamedFile(int fd, const std::string& path) {
  struct stat held {};
  struct stat named {};
  return ::fstat(fd, &held) == 0 && ::stat(path.c_str(), &named) == 0 && held.st_dev == named.st_dev &&
         held.st_ino == named.st_ino;
}

std::unique_ptr<IExclusiveFile> PosixFileSystem::OpenExclusive(const std::string& path) {
  const std::string lock_path = FullPath(path) + ".lock";
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kExclusiveWaitMs);
  for (;;) {
    const int fd = ::open(lock_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) RaiseCreateError(path, errno);
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
      if (IsNamedFile(fd, lock_path)) return std::make_unique<PosixExclusiveFile>(*this, path, lock_path, fd);
      ::close(fd);
      continue;
    }
    const int code = errno;
    ::close(fd);
    if (code != EWOULDBLOCK || std::chrono::steady_clock::now() >= deadline) RaiseCreateError(path, code);
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

}  // namespace

std::unique_ptr<IFileSystem> CreateFileSystem() { return std::make_unique<PosixFileSystem>(); }

}  // namespace horalink::platform
