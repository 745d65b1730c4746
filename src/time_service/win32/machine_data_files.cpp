// The settings folder's and the old files' checks and moves, by handle, as SYSTEM during the install.
#include "time_service/win32/machine_data_files.h"

#include <windows.h>
#include <aclapi.h>
#include <knownfolders.h>
#include <sddl.h>
#include <shlobj.h>

#include <utility>
#include <vector>

#include "platform/win32/text_win32.h"
#include "product/product_info.h"
#include "settings/settings_path.h"

namespace horalink::time_service::win32 {
namespace {

constexpr wchar_t kOldLogName[] = L"Log.txt";

class THandle {
 public:
  explicit THandle(HANDLE handle) : handle_(handle) {}
  THandle(const THandle&) = delete;
  THandle& operator=(const THandle&) = delete;
  ~THandle() {
    if (Valid()) CloseHandle(handle_);
  }
  bool Valid() const { return handle_ != INVALID_HANDLE_VALUE && handle_ != nullptr; }
  HANDLE Get() const { return handle_; }

 private:
  HANDLE handle_;
};

std::wstring SettingsName() { return platform::win32::Utf8ToWide(settings::kSettingsFileName); }

bool IsWellKnown(PSID sid, WELL_KNOWN_SID_TYPE type) {
  BYTE buffer[SECURITY_MAX_SID_SIZE];
  DWORD size = sizeof(buffer);
  return CreateWellKnownSid(type, nullptr, buffer, &size) && EqualSid(sid, buffer);
}

// The account this program runs as: SYSTEM in the install. (Under Wine,
// which keeps no rights on files and shows its one user as every file's
// owner, it is that user.)
bool IsThisAccount(PSID sid) {
  HANDLE token = nullptr;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return false;
  std::vector<BYTE> buffer(256);
  DWORD size = 0;
  bool same = false;
  if (GetTokenInformation(token, TokenUser, buffer.data(), static_cast<DWORD>(buffer.size()), &size) ||
      (GetLastError() == ERROR_INSUFFICIENT_BUFFER &&
       (buffer.resize(size), GetTokenInformation(token, TokenUser, buffer.data(), size, &size)))) {
    same = EqualSid(sid, reinterpret_cast<TOKEN_USER*>(buffer.data())->User.Sid) != FALSE;
  }
  CloseHandle(token);
  return same;
}

// SYSTEM, the administrators, or the account this program runs as.
bool IsAdministratorOrSystem(PSID sid) {
  return IsWellKnown(sid, WinLocalSystemSid) || IsWellKnown(sid, WinBuiltinAdministratorsSid) || IsThisAccount(sid);
}

// Whether every ACE that lets anyone write, add, delete or change rights (on
// the folder or, inherited, on what is made in it) is SYSTEM's, the
// administrators' or CREATOR OWNER's (which becomes the administrators', who
// alone can make things there).
bool OnlyAdministratorsWrite(PACL dacl) {
  if (dacl == nullptr) return false;  // a null DACL lets everyone do anything
  constexpr ACCESS_MASK kWriting = FILE_WRITE_DATA | FILE_APPEND_DATA | FILE_WRITE_EA | FILE_WRITE_ATTRIBUTES |
                                   FILE_DELETE_CHILD | DELETE | WRITE_DAC | WRITE_OWNER | GENERIC_WRITE |
                                   GENERIC_ALL | MAXIMUM_ALLOWED;
  for (DWORD i = 0; i < dacl->AceCount; ++i) {
    void* raw = nullptr;
    if (!GetAce(dacl, i, &raw)) return false;
    const auto* header = static_cast<const ACE_HEADER*>(raw);
    if (header->AceType == ACCESS_DENIED_ACE_TYPE) continue;
    if (header->AceType != ACCESS_ALLOWED_ACE_TYPE) return false;  // object, callback ACEs: not ours
    auto* ace = static_cast<ACCESS_ALLOWED_ACE*>(raw);
    PSID sid = &ace->SidStart;
    if (IsAdministratorOrSystem(sid) || IsWellKnown(sid, WinCreatorOwnerSid)) continue;
    if ((ace->Mask & kWriting) != 0) return false;
  }
  return true;
}

// The path a handle's object has, as the system resolves it; empty when unknown.
std::wstring FinalPath(HANDLE handle) {
  std::vector<wchar_t> buffer(MAX_PATH + 1);
  for (int attempt = 0; attempt < 2; ++attempt) {
    const DWORD length = GetFinalPathNameByHandleW(handle, buffer.data(), static_cast<DWORD>(buffer.size()),
                                                   FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    if (length == 0) return {};
    if (length < buffer.size()) return std::wstring(buffer.data(), length);
    buffer.resize(length + 1);
  }
  return {};
}

bool SameText(const std::wstring& a, const std::wstring& b) {
  return CompareStringOrdinal(a.c_str(), static_cast<int>(a.size()), b.c_str(), static_cast<int>(b.size()), TRUE) ==
         CSTR_EQUAL;
}

// The final path of the folder at path; empty when it cannot be opened.
std::wstring FinalFolderPath(const std::wstring& path) {
  THandle folder(CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                             nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  return folder.Valid() ? FinalPath(folder.Get()) : std::wstring();
}

// Whether what the handle opened is the file named name directly in the
// folder (final path folder_final) itself, not something a link there leads
// to (a system that follows a link in spite of FILE_FLAG_OPEN_REPARSE_POINT,
// as Wine does, shows the target's path here).
bool IsItself(HANDLE file, const std::wstring& folder_final, const std::wstring& name) {
  return !folder_final.empty() && SameText(FinalPath(file), folder_final + L"\\" + name);
}

std::wstring FolderOf(const std::wstring& path) {
  const size_t slash = path.find_last_of(L'\\');
  return slash == std::wstring::npos ? std::wstring() : path.substr(0, slash);
}

// Deletes the name in the folder (a link itself, never its target), read-only or not.
void DeleteName(const std::wstring& folder, const std::wstring& name) {
  const std::wstring path = folder + L"\\" + name;
  THandle file(CreateFileW(path.c_str(), DELETE | FILE_READ_ATTRIBUTES | FILE_WRITE_ATTRIBUTES,
                           FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                           FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  if (!file.Valid()) return;
  BY_HANDLE_FILE_INFORMATION info{};
  if (!GetFileInformationByHandle(file.Get(), &info) || (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ||
      !IsItself(file.Get(), FinalFolderPath(folder), name)) {
    return;
  }
  if ((info.dwFileAttributes & FILE_ATTRIBUTE_READONLY) != 0) {
    FILE_BASIC_INFO basic{};
    basic.FileAttributes = (info.dwFileAttributes & ~FILE_ATTRIBUTE_READONLY) | FILE_ATTRIBUTE_NORMAL;
    SetFileInformationByHandle(file.Get(), FileBasicInfo, &basic, sizeof(basic));
  }
  FILE_DISPOSITION_INFO disposition{};
  disposition.DeleteFile = TRUE;
  SetFileInformationByHandle(file.Get(), FileDispositionInfo, &disposition, sizeof(disposition));
}

}  // namespace

TMachineDataFiles::TMachineDataFiles(std::wstring install_folder, std::wstring data_folder)
    : install_folder_(std::move(install_folder)), data_folder_(std::move(data_folder)) {}

std::unique_ptr<TMachineDataFiles> TMachineDataFiles::ForThisProgram() {
  std::vector<wchar_t> module(MAX_PATH + 1);
  for (;;) {
    const DWORD length = GetModuleFileNameW(nullptr, module.data(), static_cast<DWORD>(module.size()));
    if (length == 0) return nullptr;
    if (length < module.size()) break;
    module.resize(module.size() * 2);
    if (module.size() > 32768) return nullptr;
  }
  const std::wstring install_folder = FolderOf(module.data());
  PWSTR program_data = nullptr;
  if (FAILED(SHGetKnownFolderPath(FOLDERID_ProgramData, KF_FLAG_DONT_VERIFY, nullptr, &program_data))) {
    return nullptr;
  }
  std::wstring data_folder = program_data;
  CoTaskMemFree(program_data);
  if (install_folder.empty() || data_folder.empty()) return nullptr;
  if (data_folder.back() != L'\\') data_folder += L'\\';
  data_folder += platform::win32::Utf8ToWide(product::kDataFolderName);
  return std::make_unique<TMachineDataFiles>(install_folder, data_folder);
}

TDataFolderFacts TMachineDataFiles::DataFolder() {
  TDataFolderFacts facts;
  THandle folder(CreateFileW(data_folder_.c_str(), READ_CONTROL | FILE_READ_ATTRIBUTES,
                             FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                             FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  if (!folder.Valid()) {
    const DWORD error = GetLastError();
    // Anything but "not there" (a folder that keeps SYSTEM out, say) is someone else's.
    facts.Exists = error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND;
    return facts;
  }
  facts.Exists = true;
  BY_HANDLE_FILE_INFORMATION info{};
  if (!GetFileInformationByHandle(folder.Get(), &info)) return facts;
  facts.ReparsePoint = (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
  facts.Directory = (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  PSID owner = nullptr;
  PACL dacl = nullptr;
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  if (GetSecurityInfo(folder.Get(), SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION,
                      &owner, nullptr, &dacl, nullptr, &descriptor) != ERROR_SUCCESS) {
    return facts;
  }
  facts.OwnedByAdministrators = owner != nullptr && IsAdministratorOrSystem(owner);
  facts.OnlyAdministratorsWrite = OnlyAdministratorsWrite(dacl);
  LocalFree(descriptor);
  return facts;
}

TMoveAsideResult TMachineDataFiles::MoveDataFolderAside(const std::string& aside_name) {
  const std::wstring aside = FolderOf(data_folder_) + L"\\" + platform::win32::Utf8ToWide(aside_name);
  if (MoveFileExW(data_folder_.c_str(), aside.c_str(), 0)) return TMoveAsideResult::Moved;
  const DWORD error = GetLastError();
  return error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS ? TMoveAsideResult::NameTaken
                                                                     : TMoveAsideResult::Failed;
}

bool TMachineDataFiles::CreateDataFolder() {
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  const std::wstring sddl = platform::win32::Utf8ToWide(kDataFolderSddl);
  if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(sddl.c_str(), SDDL_REVISION_1, &descriptor, nullptr)) {
    return false;
  }
  SECURITY_ATTRIBUTES attributes{sizeof(attributes), descriptor, FALSE};
  const bool made = CreateDirectoryW(data_folder_.c_str(), &attributes) != 0;
  LocalFree(descriptor);
  return made;
}

bool TMachineDataFiles::DataSettingsExist() {
  return GetFileAttributesW((data_folder_ + L"\\" + SettingsName()).c_str()) != INVALID_FILE_ATTRIBUTES;
}

std::optional<std::string> TMachineDataFiles::ReadOldSettings(uint64_t max_bytes) {
  // No writer while it is read; the link itself, if it is one.
  THandle file(CreateFileW((install_folder_ + L"\\" + SettingsName()).c_str(), GENERIC_READ, FILE_SHARE_READ,
                           nullptr, OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
  if (!file.Valid()) return std::nullopt;
  BY_HANDLE_FILE_INFORMATION info{};
  if (!GetFileInformationByHandle(file.Get(), &info)) return std::nullopt;
  TOldFileFacts facts;
  facts.ReparsePoint = (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
  facts.Directory = (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  facts.LinkCount = info.nNumberOfLinks;
  facts.InsideInstallFolder = IsItself(file.Get(), FinalFolderPath(install_folder_), SettingsName());
  if (!IsOldSettingsFileTrusted(facts)) return std::nullopt;
  const uint64_t size = (uint64_t{info.nFileSizeHigh} << 32) | info.nFileSizeLow;
  if (size > max_bytes) return std::nullopt;
  std::string bytes(static_cast<size_t>(size), '\0');
  size_t done = 0;
  while (done < bytes.size()) {
    DWORD read = 0;
    if (!ReadFile(file.Get(), bytes.data() + done, static_cast<DWORD>(bytes.size() - done), &read, nullptr)) {
      return std::nullopt;
    }
    if (read == 0) break;
    done += read;
  }
  bytes.resize(done);
  return bytes;
}

bool TMachineDataFiles::WriteDataSettings(std::string_view bytes) {
  const std::wstring path = data_folder_ + L"\\" + SettingsName();
  // A new file, its rights inherited from the folder.
  THandle file(CreateFileW(path.c_str(), GENERIC_WRITE | DELETE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.Valid()) return false;
  DWORD written = 0;
  const bool whole = WriteFile(file.Get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
                     written == bytes.size() && FlushFileBuffers(file.Get());
  if (!whole) {
    FILE_DISPOSITION_INFO disposition{};
    disposition.DeleteFile = TRUE;
    SetFileInformationByHandle(file.Get(), FileDispositionInfo, &disposition, sizeof(disposition));
  }
  return whole;
}

void TMachineDataFiles::DeleteOldFiles() {
  DeleteName(install_folder_, SettingsName());
  DeleteName(install_folder_, kOldLogName);
}

}  // namespace horalink::time_service::win32
