// The file services on Windows: CreateFileW with generous sharing, a
// temporary file plus MoveFileExW for a replace in one step, a lock file
// opened without sharing for exclusive use, and where the folder refuses new
// files a rewrite in place under LockFileEx on the file itself.
#include <windows.h>

#include <vector>

#include "platform/file_system.h"
#include "platform/win32/text_win32.h"

namespace horalink::platform {
namespace {

// How long a replace waits for another program to let go of the file.
constexpr int kReplaceAttempts = 10;
constexpr DWORD kReplaceRetryDelayMs = 50;
// How often a wait for a lock looks again.
constexpr DWORD kLockPollMs = 10;

// The byte a holder of the file itself locks: far beyond any real content, so
// that the lock, which Windows enforces on reads and writes of the bytes it
// covers, never refuses a reader of the content.
constexpr ULONGLONG kLockOffset = 1ULL << 40;

// An open file handle, closed when it goes out of scope.
class FileHandle {
 public:
  explicit FileHandle(HANDLE handle) : handle_(handle) {}
  FileHandle(const FileHandle&) = delete;
  FileHandle& operator=(const FileHandle&) = delete;
  ~FileHandle() { Close(); }
  bool IsOpen() const { return handle_ != INVALID_HANDLE_VALUE; }
  HANDLE Get() const { return handle_; }
  // Gives the handle away; this no longer closes it.
  HANDLE Release() {
    const HANDLE handle = handle_;
    handle_ = INVALID_HANDLE_VALUE;
    return handle;
  }
  // Closes the handle; false when closing failed.
  bool Close() {
    if (handle_ == INVALID_HANDLE_VALUE) return true;
    const bool closed = CloseHandle(handle_) != 0;
    handle_ = INVALID_HANDLE_VALUE;
    return closed;
  }

 private:
  HANDLE handle_;
};

// Writes every byte to the file; false on a failure, with the last error set.
bool WriteAll(HANDLE file, std::string_view bytes) {
  while (!bytes.empty()) {
    const DWORD chunk = bytes.size() > 0x10000000 ? 0x10000000 : static_cast<DWORD>(bytes.size());
    DWORD written = 0;
    if (!WriteFile(file, bytes.data(), chunk, &written, nullptr)) return false;
    bytes.remove_prefix(written);
  }
  return true;
}

// Reads the whole file from its start into bytes; ERROR_FILE_TOO_LARGE when
// it holds more than max_bytes, or the system's error code of a failure.
DWORD ReadWhole(HANDLE file, uint64_t max_bytes, std::string& bytes) {
  bytes.clear();
  LARGE_INTEGER size{};
  if (!GetFileSizeEx(file, &size)) return GetLastError();
  if (static_cast<uint64_t>(size.QuadPart) > max_bytes) return ERROR_FILE_TOO_LARGE;
  // Room for the whole file at once: a log of the largest cap is megabytes.
  bytes.reserve(static_cast<size_t>(size.QuadPart));
  LARGE_INTEGER start{};
  if (!SetFilePointerEx(file, start, nullptr, FILE_BEGIN)) return GetLastError();
  char buffer[65536];
  for (;;) {
    DWORD read = 0;
    if (!ReadFile(file, buffer, sizeof buffer, &read, nullptr)) return GetLastError();
    if (read == 0) return ERROR_SUCCESS;
    if (bytes.size() + read > max_bytes) return ERROR_FILE_TOO_LARGE;  // it grew meanwhile
    bytes.append(buffer, read);
  }
}

// Makes the file's content bytes, written from its start over the old, and
// flushes it to disk. A file that grows is first made long enough, so that a
// full disk refuses before an old byte is overwritten.
DWORD RewriteInPlace(HANDLE file, std::string_view bytes) {
  LARGE_INTEGER size{};
  if (!GetFileSizeEx(file, &size)) return GetLastError();
  LARGE_INTEGER end{};
  end.QuadPart = static_cast<LONGLONG>(bytes.size());
  if (end.QuadPart > size.QuadPart &&
      (!SetFilePointerEx(file, end, nullptr, FILE_BEGIN) || !SetEndOfFile(file))) {
    return GetLastError();
  }
  LARGE_INTEGER start{};
  if (!SetFilePointerEx(file, start, nullptr, FILE_BEGIN) || !WriteAll(file, bytes) ||
      !SetFilePointerEx(file, end, nullptr, FILE_BEGIN) || !SetEndOfFile(file) || !FlushFileBuffers(file)) {
    return GetLastError();
  }
  return ERROR_SUCCESS;
}

// Where LockFileEx and UnlockFileEx find the byte at kLockOffset.
OVERLAPPED LockPosition() {
  OVERLAPPED at{};
  at.Offset = static_cast<DWORD>(kLockOffset);
  at.OffsetHigh = static_cast<DWORD>(kLockOffset >> 32);
  return at;
}

// Takes the lock on the byte at kLockOffset, shared (readers) or exclusive (a
// holder of the file itself), looking again until deadline while another
// handle has it. ERROR_SUCCESS, or the system's error code.
DWORD TakeLock(HANDLE file, bool exclusive, ULONGLONG deadline) {
  const DWORD flags = LOCKFILE_FAIL_IMMEDIATELY | (exclusive ? LOCKFILE_EXCLUSIVE_LOCK : 0);
  for (;;) {
    OVERLAPPED at = LockPosition();
    if (LockFileEx(file, flags, 0, 1, 0, &at)) return ERROR_SUCCESS;
    const DWORD code = GetLastError();
    if (code != ERROR_LOCK_VIOLATION || GetTickCount64() >= deadline) return code;
    Sleep(kLockPollMs);
  }
}

void ReleaseLock(HANDLE file) {
  OVERLAPPED at = LockPosition();
  UnlockFileEx(file, 0, 1, 0, &at);
}

// Whether a replace that failed with this error may succeed a moment later.
bool IsTransientSharingError(DWORD code) {
  return code == ERROR_SHARING_VIOLATION || code == ERROR_LOCK_VIOLATION || code == ERROR_ACCESS_DENIED;
}

// Whether something (a file, or a lock file being deleted) is at path.
bool SomethingIsAt(const std::wstring& path) {
  return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES || GetLastError() == ERROR_ACCESS_DENIED;
}

class Win32FileSystem final : public IFileSystem {
 public:
  explicit Win32FileSystem(const TFileSystemOptions& options) {
    if (!options.RefuseNewFilesIn.empty()) refused_folder_ = win32::Utf8ToWide(FullPath(options.RefuseNewFilesIn));
  }

  bool FileExists(const std::string& path) override { return IsFile(win32::Utf8ToWide(path)); }

  std::string FullPath(const std::string& path) override {
    const std::wstring wide = win32::Utf8ToWide(path);
    const DWORD size = GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
    if (size == 0) return path;
    std::wstring full(size, L'\0');
    const DWORD length = GetFullPathNameW(wide.c_str(), size, full.data(), nullptr);
    if (length == 0 || length >= size) return path;
    full.resize(length);
    return win32::WideToUtf8(full);
  }

  std::string ReadFileBytes(const std::string& path, uint64_t max_bytes) override {
    FileHandle file(CreateFileW(win32::Utf8ToWide(path).c_str(), GENERIC_READ,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.IsOpen()) RaiseOpenError(path, GetLastError());
    // A holder rewriting the file in place has its lock: wait for it to
    // finish. A file system without such locks has no such holder either.
    DWORD code = TakeLock(file.Get(), false, GetTickCount64() + kExclusiveWaitMs);
    if (code == ERROR_LOCK_VIOLATION) RaiseOpenError(path, code);
    std::string bytes;
    code = ReadWhole(file.Get(), max_bytes, bytes);
    ReleaseLock(file.Get());
    if (code != ERROR_SUCCESS) RaiseOpenError(path, code);
    return bytes;
  }

  void WriteFileBytes(const std::string& path, std::string_view bytes) override {
    const std::wstring wide = win32::Utf8ToWide(path);
    if (RefusesNewFile(wide)) RaiseCreateError(path, ERROR_ACCESS_DENIED);
    FileHandle file(CreateFileW(wide.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                                FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.IsOpen()) RaiseCreateError(path, GetLastError());
    if (!WriteAll(file.Get(), bytes)) RaiseCreateError(path, GetLastError());
    if (!file.Close()) RaiseCreateError(path, GetLastError());
  }

  bool ReplaceFileContent(const std::string& path, std::string_view bytes) override {
    return ReplaceContent(path, bytes) == ERROR_SUCCESS;
  }

  bool CanWrite(const std::string& path) override {
    const std::wstring wide = win32::Utf8ToWide(FullPath(path));
    constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
    if (SomethingIsAt(wide)) {
      if (!IsFile(wide)) return false;
      const FileHandle file(
          CreateFileW(wide.c_str(), GENERIC_WRITE, kShareAll, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
      return file.IsOpen();
    }
    if (RefusesNewFile(wide)) return false;
    // Made and, as its handle closes, removed again.
    const FileHandle file(CreateFileW(wide.c_str(), GENERIC_WRITE | DELETE, kShareAll, nullptr, CREATE_NEW,
                                      FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr));
    return file.IsOpen();
  }

  bool MakeFolder(const std::string& path) override {
    const std::wstring wide = win32::Utf8ToWide(path);
    if (CreateDirectoryW(wide.c_str(), nullptr)) return true;
    const DWORD attributes = GetFileAttributesW(wide.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  }

  std::unique_ptr<IExclusiveFile> OpenExclusive(const std::string& path) override;

  // ReplaceFileContent, with the system's error code of a failure (ERROR_SUCCESS when done).
  DWORD ReplaceContent(const std::string& path, std::string_view bytes) {
    const std::wstring target = win32::Utf8ToWide(FullPath(path));
    // MoveFileExW refuses a read-only target; say so at once rather than retry.
    const DWORD attributes = GetFileAttributesW(target.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY))) {
      return ERROR_ACCESS_DENIED;
    }
    const std::wstring directory = FolderOf(target);
    wchar_t temporary[MAX_PATH + 32];
    // Creates a new empty file of a unique name in the target's directory.
    const bool refused = RefusesNewFile(directory + L"hlk.tmp");
    if (refused || GetTempFileNameW(directory.c_str(), L"hlk", 0, temporary) == 0) {
      const DWORD code = refused ? ERROR_ACCESS_DENIED : GetLastError();
      // The folder refuses new files: the file that is there is rewritten instead.
      if (code == ERROR_ACCESS_DENIED && attributes != INVALID_FILE_ATTRIBUTES) return ReplaceInPlace(target, bytes);
      return code;
    }

    if (!WriteTemporary(temporary, bytes)) {
      const DWORD code = GetLastError();
      DeleteFileW(temporary);
      return code != ERROR_SUCCESS ? code : ERROR_WRITE_FAULT;
    }
    // The file that takes an existing target's place carries its rights.
    // One whose rights cannot be carried over, or that its own rights keep
    // from being moved, is rewritten in place instead, which keeps them.
    const bool exists = attributes != INVALID_FILE_ATTRIBUTES;
    if (exists && !CopyRights(target, temporary)) {
      DeleteFileW(temporary);
      return ReplaceInPlace(target, bytes);
    }
    if (!MoveOver(temporary, target)) {
      const DWORD code = GetLastError();
      DeleteFileW(temporary);
      if (exists && code == ERROR_ACCESS_DENIED) return ReplaceInPlace(target, bytes);
      return code != ERROR_SUCCESS ? code : ERROR_WRITE_FAULT;
    }
    return ERROR_SUCCESS;
  }

  // Opens an existing file to rewrite it in place: writing, with sharing for
  // readers and for other holders waiting for its lock.
  static HANDLE OpenToRewrite(const std::wstring& target) {
    return CreateFileW(target.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                       OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  }

  // Whether making a new file at full_path is refused on purpose (see TFileSystemOptions).
  bool RefusesNewFile(const std::wstring& full_path) const {
    return !refused_folder_.empty() && lstrcmpiW(FolderOf(full_path).c_str(), (refused_folder_ + L"\\").c_str()) == 0 &&
           !SomethingIsAt(full_path);
  }

  static bool IsFile(const std::wstring& path) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
  }

  [[noreturn]] void RaiseOpenError(const std::string& path, DWORD code) {
    throw EFOpenError(CannotOpenFileMessage(FullPath(path), win32::Win32ErrorText(code)));
  }

  [[noreturn]] void RaiseCreateError(const std::string& path, DWORD code) {
    throw EFCreateError(CannotCreateFileMessage(FullPath(path), win32::Win32ErrorText(code)));
  }

 private:
  // The folder of a full path, with its trailing separator.
  static std::wstring FolderOf(const std::wstring& full_path) {
    const size_t separator = full_path.find_last_of(L"\\/");
    return separator == std::wstring::npos ? L".\\" : full_path.substr(0, separator + 1);
  }

  // Rewrites the existing file in place while holding its lock, for a replace
  // that no temporary file can serve.
  static DWORD ReplaceInPlace(const std::wstring& target, std::string_view bytes) {
    FileHandle file(OpenToRewrite(target));
    if (!file.IsOpen()) return GetLastError();
    DWORD code = TakeLock(file.Get(), true, GetTickCount64() + kExclusiveWaitMs);
    if (code != ERROR_SUCCESS) return code;
    code = RewriteInPlace(file.Get(), bytes);
    ReleaseLock(file.Get());
    return code;
  }

  // Writes the new content to the temporary file and makes sure it is on disk.
  static bool WriteTemporary(const wchar_t* temporary, std::string_view bytes) {
    FileHandle file(CreateFileW(temporary, GENERIC_WRITE, 0, nullptr, TRUNCATE_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.IsOpen()) return false;
    const bool written = WriteAll(file.Get(), bytes) && FlushFileBuffers(file.Get());
    return file.Close() && written;
  }

  // Moves the temporary file over the target, waiting a little while another
  // program holds the target without letting it be replaced.
  static bool MoveOver(const wchar_t* temporary, const std::wstring& target) {
    for (int attempt = 1;; ++attempt) {
      if (MoveFileExW(temporary, target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) return true;
      if (attempt == kReplaceAttempts || !IsTransientSharingError(GetLastError())) return false;
      Sleep(kReplaceRetryDelayMs);
    }
  }

  // Gives the temporary file the target's own access rights (its DACL as
  // it stands), so the file that takes the target's place keeps them: a new
  // file in an install folder gets the folder's rights, which would take
  // away the users' right to write the file the package gave them. False
  // when the rights cannot be read or given.
  static bool CopyRights(const std::wstring& target, const wchar_t* temporary) {
    DWORD needed = 0;
    GetFileSecurityW(target.c_str(), DACL_SECURITY_INFORMATION, nullptr, 0, &needed);
    if (needed == 0) return false;
    std::vector<unsigned char> descriptor(needed);
    return GetFileSecurityW(target.c_str(), DACL_SECURITY_INFORMATION, descriptor.data(), needed, &needed) &&
           SetFileSecurityW(temporary, DACL_SECURITY_INFORMATION, descriptor.data());
  }

  std::wstring refused_folder_;
};

// A file held for exclusive use. Either through its lock file "<path>.lock",
// opened without sharing and deleted by the system when the handle closes,
// even after a crash; or, where no lock file can be made, through the file
// itself, open for writing and locked at kLockOffset until it is let go.
class Win32ExclusiveFile final : public IExclusiveFile {
 public:
  // Held through the lock file (file is INVALID_HANDLE_VALUE) or through the
  // file itself, locked (lock is INVALID_HANDLE_VALUE).
  Win32ExclusiveFile(Win32FileSystem& files, std::string path, HANDLE lock, HANDLE file)
      : files_(files), path_(std::move(path)), lock_(lock), file_(file) {}
  ~Win32ExclusiveFile() override {
    if (file_.IsOpen()) ReleaseLock(file_.Get());
  }

  std::string ReadAll(uint64_t max_bytes) override {
    if (!file_.IsOpen()) return files_.FileExists(path_) ? files_.ReadFileBytes(path_, max_bytes) : std::string();
    std::string bytes;
    const DWORD code = ReadWhole(file_.Get(), max_bytes, bytes);
    if (code != ERROR_SUCCESS) files_.RaiseOpenError(path_, code);
    return bytes;
  }

  void Replace(std::string_view bytes) override {
    const DWORD code = file_.IsOpen() ? RewriteInPlace(file_.Get(), bytes) : files_.ReplaceContent(path_, bytes);
    if (code != ERROR_SUCCESS) files_.RaiseCreateError(path_, code);
  }

 private:
  Win32FileSystem& files_;
  std::string path_;
  FileHandle lock_;
  FileHandle file_;
};

// Whether opening the lock file failed because another holder has it (or
// its lock file is being deleted as that holder lets go).
bool LockFileIsHeld(const std::wstring& lock_path, DWORD code) {
  if (code == ERROR_SHARING_VIOLATION) return true;
  return code == ERROR_ACCESS_DENIED && SomethingIsAt(lock_path);
}

std::unique_ptr<IExclusiveFile> Win32FileSystem::OpenExclusive(const std::string& path) {
  const std::wstring target = win32::Utf8ToWide(FullPath(path));
  const std::wstring lock_path = target + L".lock";
  const ULONGLONG deadline = GetTickCount64() + kExclusiveWaitMs;
  for (;;) {
    const HANDLE lock = RefusesNewFile(lock_path)
                            ? (SetLastError(ERROR_ACCESS_DENIED), INVALID_HANDLE_VALUE)
                            : CreateFileW(lock_path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS,
                                          FILE_ATTRIBUTE_HIDDEN | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    DWORD code = GetLastError();
    if (lock != INVALID_HANDLE_VALUE) {
      auto held = std::make_unique<Win32ExclusiveFile>(*this, path, lock, INVALID_HANDLE_VALUE);
      // A program that may not make the lock file holds the file itself:
      // wait until it lets go (any that comes later sees the lock file).
      if (IsFile(target)) {
        FileHandle file(CreateFileW(target.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
        if (file.IsOpen() && TakeLock(file.Get(), false, deadline) == ERROR_LOCK_VIOLATION) {
          RaiseCreateError(path, ERROR_LOCK_VIOLATION);
        }
        ReleaseLock(file.Get());
      }
      return held;
    }
    if (code == ERROR_ACCESS_DENIED && !SomethingIsAt(lock_path) && IsFile(target)) {
      // The folder refuses new files: hold the file itself.
      FileHandle file(OpenToRewrite(target));
      if (!file.IsOpen()) {
        code = GetLastError();
      } else if ((code = TakeLock(file.Get(), true, GetTickCount64())) == ERROR_SUCCESS) {
        // A holder of the lock file that came first goes on; let go and wait.
        if (!SomethingIsAt(lock_path)) {
          return std::make_unique<Win32ExclusiveFile>(*this, path, INVALID_HANDLE_VALUE, file.Release());
        }
        ReleaseLock(file.Get());
        code = ERROR_SHARING_VIOLATION;
      }
      if (code != ERROR_LOCK_VIOLATION && code != ERROR_SHARING_VIOLATION) RaiseCreateError(path, code);
    } else if (!LockFileIsHeld(lock_path, code)) {
      RaiseCreateError(path, code);
    }
    if (GetTickCount64() >= deadline) RaiseCreateError(path, code);
    Sleep(kLockPollMs);
  }
}

}  // namespace

std::unique_ptr<IFileSystem> CreateFileSystem(const TFileSystemOptions& options) {
  return std::make_unique<Win32FileSystem>(options);
}

}  // namespace horalink::platform
