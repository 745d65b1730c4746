// The registry contract on the system's registry. Only Windows has one (the
// tests run it under Wine); the POSIX stand-in, which refuses every key, has
// its own test.
#ifdef _WIN32
#include <windows.h>

#include "platform/win32/text_win32.h"
#include "registry_contract.h"

namespace horalink::testing {
namespace {

HKEY RootKey(platform::TRegistryRoot root) {
  return root == platform::TRegistryRoot::LocalMachine ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER;
}

// The system's registry, read back through the UTF-16 API; the contract's key
// is deleted under both roots before and after each test.
class SystemRegistryUnderTest final : public TRegistryUnderTest {
 public:
  SystemRegistryUnderTest() { DeleteContractKeys(); }
  ~SystemRegistryUnderTest() override { DeleteContractKeys(); }

  std::unique_ptr<platform::IRegistry> NewAccess() override { return platform::CreateRegistry(); }

  bool KeyExists(platform::TRegistryRoot root, const std::string& path) override {
    HKEY key = nullptr;
    if (RegOpenKeyExW(RootKey(root), platform::win32::Utf8ToWide(path).c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) {
      return false;
    }
    RegCloseKey(key);
    return true;
  }

  std::optional<std::string> Value(platform::TRegistryRoot root, const std::string& path,
                                   const std::string& name) override {
    HKEY key = nullptr;
    if (RegOpenKeyExW(RootKey(root), platform::win32::Utf8ToWide(path).c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) {
      return std::nullopt;
    }
    wchar_t data[512] = {};
    DWORD size = sizeof data - sizeof(wchar_t);
    DWORD type = REG_NONE;
    const LONG result = RegQueryValueExW(key, platform::win32::Utf8ToWide(name).c_str(), nullptr, &type,
                                         reinterpret_cast<BYTE*>(data), &size);
    RegCloseKey(key);
    if (result != ERROR_SUCCESS || type != REG_SZ) return std::nullopt;
    return platform::win32::WideToUtf8(data);
  }

 private:
  static void DeleteContractKeys() {
    const std::wstring key = platform::win32::Utf8ToWide(kContractKey);
    RegDeleteTreeW(HKEY_CURRENT_USER, key.c_str());
    RegDeleteTreeW(HKEY_LOCAL_MACHINE, key.c_str());
  }
};

TRegistryFactory SystemRegistryFactory() {
  return {"System", [] { return std::make_unique<SystemRegistryUnderTest>(); }};
}

}  // namespace

HORALINK_INSTANTIATE_REGISTRY_CONTRACT(SystemRegistry, SystemRegistryFactory());

}  // namespace horalink::testing
#endif
