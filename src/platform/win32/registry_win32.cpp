// The registry on Windows: RegCreateKeyExW and RegOpenKeyExW, and value
// names and string data in the ANSI code page (RegDeleteValueA,
// RegSetValueExA, RegQueryValueExA), as the programs have always stored them.
#include <windows.h>

#include <algorithm>
#include <memory>

#include "platform/ansi_code_page.h"
#include "platform/registry.h"
#include "platform/win32/text_win32.h"

namespace horalink::platform {
namespace {

// Reads, writes and deletes string values through one open key at a time. Each open call closes
// the key held before, so after a failed open no key is held and the old one can't be used by
// mistake. Without a key, reading gives nothing, deleting does nothing and writing throws.
HKEY RootKey(TRegistryRoot root) {
  return root == TRegistryRoot::LocalMachine ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER;
}

class Win32Registry final : public IRegistry {
 public:
  ~Win32Registry() override { CloseKey(); }

  // Creates the key when it is missing. It asks for full access, so it can fail on a key that the
  // user may only read.
  bool OpenKey(TRegistryRoot root, const std::string& path) override {
    CloseKey();
    HKEY key = nullptr;
    const LONG result = RegCreateKeyExW(RootKey(root), win32::Utf8ToWide(path).c_str(), 0, nullptr,
                                        REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, &key, nullptr);
    if (result != ERROR_SUCCESS) return false;
    key_ = key;
    return true;
  }

  // Fails on a missing key instead of creating it; the two rights asked for cover reading, writing
  // and deleting values.
  bool OpenExistingKey(TRegistryRoot root, const std::string& path) override {
    CloseKey();
    HKEY key = nullptr;
    const LONG result = RegOpenKeyExW(RootKey(root), win32::Utf8ToWide(path).c_str(), 0,
                                      KEY_QUERY_VALUE | KEY_SET_VALUE, &key);
    if (result != ERROR_SUCCESS) return false;
    key_ = key;
    return true;
  }

  // With a key opened this way WriteString throws and DeleteValue leaves the value in place, since
  // the handle lacks the right to set values.
  bool OpenKeyToRead(TRegistryRoot root, const std::string& path) override {
    CloseKey();
    HKEY key = nullptr;
    const LONG result =
        RegOpenKeyExW(RootKey(root), win32::Utf8ToWide(path).c_str(), 0, KEY_QUERY_VALUE, &key);
    if (result != ERROR_SUCCESS) return false;
    key_ = key;
    return true;
  }

  std::optional<std::string> ReadString(const std::string& name) override {
    if (key_ == nullptr) return std::nullopt;
    const std::string ansi_name = Utf8ToAnsi(name);
    DWORD type = REG_NONE;
    DWORD size = 0;
    // With no buffer given, this call only reports type and size. Any type but REG_SZ counts as no
    // value, REG_EXPAND_SZ included.
    if (RegQueryValueExA(key_, ansi_name.c_str(), nullptr, &type, nullptr, &size) != ERROR_SUCCESS ||
        type != REG_SZ) {
      return std::nullopt;
    }
    // The data may lack its terminating NUL; one byte more makes room for it.
    std::string data(size + 1, '\0');
    // Passes the room in and gets the bytes read back. A value that grew since the first call no
    // longer fits, and the result is nothing rather than cut text.
    DWORD read = size;
    if (RegQueryValueExA(key_, ansi_name.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(data.data()), &read) !=
            ERROR_SUCCESS ||
        type != REG_SZ) {
      return std::nullopt;
    }
    data.resize(std::min<DWORD>(read, size));
    // Cuts at the first NUL: "abc" stored with its NUL has size 4, the NUL is found at 3 and three
    // characters remain.
    const size_t end = data.find('\0');
    if (end != std::string::npos) data.resize(end);
    return AnsiToUtf8(data);
  }

  void DeleteValue(const std::string& name) override {
    if (key_ == nullptr) return;
    // The result is ignored, so deleting a missing value is no error.
    RegDeleteValueA(key_, Utf8ToAnsi(name).c_str());
  }

  void WriteString(const std::string& name, const std::string& data) override {
    if (key_ == nullptr) throw ERegistryException::FailedToSetData(name);
    const std::string ansi_data = Utf8ToAnsi(data);
    // The stored size counts the terminating NUL that c_str() provides.
    const LONG result = RegSetValueExA(key_, Utf8ToAnsi(name).c_str(), 0, REG_SZ,
                                       reinterpret_cast<const BYTE*>(ansi_data.c_str()),
                                       static_cast<DWORD>(ansi_data.size() + 1));
    if (result != ERROR_SUCCESS) throw ERegistryException::FailedToSetData(name);
  }

  void CloseKey() override {
    if (key_ != nullptr) RegCloseKey(key_);
    // Cleared so that a second call, or the destructor after it, does not close the same handle
    // twice.
    key_ = nullptr;
  }

 private:
  HKEY key_ = nullptr;
};

}  // namespace

std::unique_ptr<IRegistry> CreateRegistry() { return std::make_unique<Win32Registry>(); }

}  // namespace horalink::platform
