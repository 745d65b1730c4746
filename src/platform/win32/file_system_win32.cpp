// The file services on Windows: CreateFileW with generous sharing, a
// temporary file plus MoveFileExW for a replace in one step, and a lock file
// opened without sharing for exclusive use.
#include <windows.h>

#include "platform/file_system.h"
#include "platform/win32/text_win32.h"

namespace horalink::platform {
namespace {

// How long a replace waits for another program to let go of the file.
constexpr int kReplaceAttempts = 10;
constexpr DWORD kReplaceRetryDelayMs = 50;

// An open file handle, closed when it goes out of scope.
class FileHandle {
 public:
  explicit FileHandle(HANDLE handle) : handle_(handle) {}
  FileHandle(const FileHandle&) = delete;
  FileHandle& operator=(const FileHandle&) = delete;
  ~FileHandle() { Close(); }
  bool IsOpen() const { return handle_ != INVALID_HANDLE_VALUE; }
  HANDLE Get() const { return handle_; }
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

// Whether a replace that failed with this error may succeed a moment later.
bool IsTransientSharingError(DWORD code) {
  return code == ERROR_SHARING_VIOLATION || code == ERROR_LOCK_VIOLATION || code == ERROR_ACCESS_DENIED;
}

class Win32FileSystem final : public IFileSystem {
 public:
  bool FileExists(const std::string& path) override {
    const DWORD attributes = GetFileAttributesW(win32::Utf8ToWide(path).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
  }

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

  std::string ReadFileBytes(const std::string& path) override {
    FileHandle file(CreateFileW(win32::Utf8ToWide(path).c_str(), GENERIC_READ,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.IsOpen()) RaiseOpenError(path, GetLastError());
    std::string bytes;
    // Room for the whole file at once: a log of the largest cap is megabytes.
    LARGE_INTEGER size{};
    if (GetFileSizeEx(file.Get(), &size) && size.QuadPart > 0) bytes.reserve(static_cast<size_t>(size.QuadPart));
    char buffer[65536];
    for (;;) {
      DWORD read = 0;
      if (!ReadFile(file.Get(), buffer, sizeof buffer, &read, nullptr)) RaiseOpenError(path, GetLastError());
      if (read == 0) break;
      bytes.append(buffer, read);
    }
    return bytes;
  }

  void WriteFileBytes(const std::string& path, std::string_view bytes) override {
    FileHandle file(CreateFileW(win32::Utf8ToWide(path).c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.IsOpen()) RaiseCreateError(path, GetLastError());
    if (!WriteAll(file.Get(), bytes)) RaiseCreateError(path, GetLastError());
    if (!file.Close()) RaiseCreateError(path, GetLastError());
  }

  bool ReplaceFileContent(const std::string& path, std::string_view bytes) override {
    return ReplaceContent(path, bytes) == ERROR_SUCCESS;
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
    const size_t separator = target.find_last_of(L"\\/");
    const std::wstring directory = separator == std::wstring::npos ? L"." : target.substr(0, separator + 1);
    wchar_t temporary[MAX_PATH + 32];
    // Creates a new empty file of a unique name in the target's directory.
    if (GetTempFileNameW(directory.c_str(), L"hlk", 0, temporary) == 0) return GetLastError();

    if (!WriteTemporary(temporary, bytes) || !MoveOver(temporary, target)) {
      const DWORD code = GetLastError();
      DeleteFileW(temporary);
      return code != ERROR_SUCCESS ? code : ERROR_WRITE_FAULT;
    }
    return ERROR_SUCCESS;
  }

  [[noreturn]] void RaiseOpenError(const std::string& path, DWORD code) {
    throw EFOpenError(CannotOpenFileMessage(FullPath(path), win32::Win32ErrorText(code)));
  }

  [[noreturn]] void RaiseCreateError(const std::string& path, DWORD code) {
    throw EFCreateError(CannotCreateFileMessage(FullPath(path), win32::Win32ErrorText(code)));
  }

 private:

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
};

// A file held through its lock file "<path>.lock", opened without sharing
// and deleted by the system when the handle closes, even after a crash.
class Win32ExclusiveFile final : public IExclusiveFile {
 public:
  Win32ExclusiveFile(Win32FileSystem& files, std::string path, HANDLE lock)
      : files_(files), path_(std::move(path)), lock_(lock) {}

  std::string ReadAll() override { return files_.FileExists(path_) ? files_.ReadFileBytes(path_) : std::string(); }

  void Replace(std::string_view bytes) override {
    const DWORD code = files_.ReplaceContent(path_, bytes);
    if (code != ERROR_SUCCESS) files_.RaiseCreateError(path_, code);
  }

 private:
  Win32FileSystem& files_;
  std::string path_;
  FileHandle lock_;
};

// Whether opening the lock file failed because another holder has it (or
// its lock file is being deleted as that holder lets go).
bool LockFileIsHeld(const std::wstring& lock_path, DWORD code) {
  if (code == ERROR_SHARING_VIOLATION) return true;
  if (code != ERROR_ACCESS_DENIED) return false;
  return GetFileAttributesW(lock_path.c_str()) != INVALID_FILE_ATTRIBUTES || GetLastError() == ERROR_ACCESS_DENIED;
}

std::unique_ptr<IExclusiveFile> Win32FileSystem::OpenExclusive(const std::string& path) {
  const std::wstring lock_path = win32::Utf8ToWide(FullPath(path) + ".lock");
  const ULONGLONG deadline = GetTickCount64() + kExclusiveWaitMs;
  for (;;) {
    const HANDLE lock = CreateFileW(lock_path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS,
                                    FILE_ATTRIBUTE_HIDDEN | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (lock != INVALID_HANDLE_VALUE) return std::make_unique<Win32ExclusiveFile>(*this, path, lock);
    const DWORD code = GetLastError();
    if (!LockFileIsHeld(lock_path, code) || GetTickCount64() >= deadline) RaiseCreateError(path, code);
    Sleep(10);
  }
}

}  // namespace

std::unique_ptr<IFileSystem> CreateFileSystem() { return std::make_unique<Win32FileSystem>(); }

}  // namespace horalink::platform
