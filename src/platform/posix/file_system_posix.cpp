// The file services on POSIX systems: open/read/write, and mkstemp plus rename for a replace.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>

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
    const std::string full_path = FullPath(path);
    // rename() would replace a read-only file too; the file's own permission
    // decides, as it does on Windows.
    struct stat existing {};
    const bool exists = ::stat(full_path.c_str(), &existing) == 0;
    if (exists && ::access(full_path.c_str(), W_OK) != 0) return false;

    const size_t slash = full_path.rfind('/');
    std::string temporary = full_path.substr(0, slash + 1) + "." + full_path.substr(slash + 1) + ".XXXXXX";
    const int fd = ::mkstemp(temporary.data());
    if (fd < 0) return false;
    const bool written = ::fchmod(fd, exists ? (existing.st_mode & 07777) : NewFileMode()) == 0 &&
                         WriteAll(fd, bytes) && ::fsync(fd) == 0;
    const bool closed = ::close(fd) == 0;
    if (!written || !closed || ::rename(temporary.c_str(), full_path.c_str()) != 0) {
      ::unlink(temporary.c_str());
      return false;
    }
    return true;
  }
};

}  // namespace

std::unique_ptr<IFileSystem> CreateFileSystem() { return std::make_unique<PosixFileSystem>(); }

}  // namespace horalink::platform
