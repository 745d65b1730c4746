// An in-memory registry for tests.
#include "support/fake_registry.h"

#include <algorithm>

#include "platform/ansi_code_page.h"

namespace horalink::testing {
namespace {

// Implements the registry as a shared map of keys, reached through access objects that each
// remember one open key and whether it is read-only. An access must open a key before it reads,
// writes or deletes; each open first drops the previous key, so a failed open leaves none. Every
// operation is recorded in the shared Calls before its outcome is decided. Names and data pass
// through the ANSI code page on the way in, and the map comparators ignore ASCII case.
char AsciiLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// Text as it comes back from the registry, which stores it in the ANSI code
// page: what the code page cannot hold becomes "?".
std::string ThroughAnsiCodePage(const std::string& text) {
  return platform::AnsiToUtf8(platform::Utf8ToAnsi(text));
}

std::string RootName(platform::TRegistryRoot root) {
  return root == platform::TRegistryRoot::LocalMachine ? "HKEY_LOCAL_MACHINE" : "HKEY_CURRENT_USER";
}

// One access: an open key of the shared registry, or none.
class FakeRegistryAccess final : public platform::IRegistry {
 public:
  explicit FakeRegistryAccess(FakeRegistry& registry) : registry_(registry) {}

  bool OpenKey(platform::TRegistryRoot root, const std::string& path) override {
    registry_.Calls.push_back("OpenKey " + RootName(root) + "\\" + path);
    open_key_.reset();
    read_only_ = false;
    const bool refuses = root == platform::TRegistryRoot::LocalMachine ? registry_.LocalMachineRefuses
                                                                        : registry_.CurrentUserRefuses;
    // The key was reset above, so after a refusal a WriteString throws instead of reaching the key
    // opened before.
    if (refuses || (!path.empty() && path.front() == '\\')) return false;
    open_key_ = FakeRegistry::TKeyName {root, path};
    registry_.Keys[*open_key_];  // created when missing
    return true;
  }

  bool OpenExistingKey(platform::TRegistryRoot root, const std::string& path) override {
    registry_.Calls.push_back("OpenExistingKey " + RootName(root) + "\\" + path);
    open_key_.reset();
    read_only_ = false;
    const bool refuses = root == platform::TRegistryRoot::LocalMachine ? registry_.LocalMachineRefuses
                                                                        : registry_.CurrentUserRefuses;
    // Unlike OpenKey, a missing key is a failure here and is not created.
    if (refuses || !registry_.KeyExists(root, path)) return false;
    open_key_ = FakeRegistry::TKeyName {root, path};
    return true;
  }

  // Reading is refused to nobody: LocalMachineRefuses and CurrentUserRefuses
  // stand for a user who may not change keys there.
  bool OpenKeyToRead(platform::TRegistryRoot root, const std::string& path) override {
    registry_.Calls.push_back("OpenKeyToRead " + RootName(root) + "\\" + path);
    open_key_.reset();
    read_only_ = false;
    if (!registry_.KeyExists(root, path)) return false;
    open_key_ = FakeRegistry::TKeyName {root, path};
    read_only_ = true;
    return true;
  }

  std::optional<std::string> ReadString(const std::string& name) override {
    registry_.Calls.push_back("ReadString " + name);
    if (!open_key_) return std::nullopt;
    const auto& values = registry_.Keys[*open_key_];
    // The name is converted just as WriteString converts it, so a name that lost characters to "?"
    // when stored is still found.
    const auto value = values.find(ThroughAnsiCodePage(name));
    if (value == values.end()) return std::nullopt;
    return value->second;
  }

  void DeleteValue(const std::string& name) override {
    registry_.Calls.push_back("DeleteValue " + name);
    // Without an open key, or with one opened for reading, this does nothing, whereas WriteString
    // throws in the same state. Deleting a value that does not exist is harmless too.
    if (open_key_ && !read_only_) registry_.Keys[*open_key_].erase(ThroughAnsiCodePage(name));
  }

  void WriteString(const std::string& name, const std::string& data) override {
    registry_.Calls.push_back("WriteString " + name + "=" + data);
    // The checks come before the map is touched, so a failed write leaves the old data in place.
    if (!open_key_ || read_only_ || registry_.WritesFail) {
      throw platform::ERegistryException::FailedToSetData(name);
    }
    registry_.Keys[*open_key_][ThroughAnsiCodePage(name)] = ThroughAnsiCodePage(data);
  }

  void CloseKey() override {
    registry_.Calls.push_back("CloseKey");
    open_key_.reset();
    read_only_ = false;
  }

 private:
  FakeRegistry& registry_;
  std::optional<FakeRegistry::TKeyName> open_key_;
  bool read_only_ = false;  // opened by OpenKeyToRead
};

}  // namespace

bool FakeRegistry::TNoCaseLess::operator()(const std::string& a, const std::string& b) const {
  // Two strings that differ only in ASCII case are equivalent under this order, so "Software\X"
  // and "SOFTWARE\x" share one map entry, which keeps the spelling it was first inserted with.
  return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                      [](char x, char y) { return AsciiLower(x) < AsciiLower(y); });
}

bool FakeRegistry::TKeyNameLess::operator()(const TKeyName& a, const TKeyName& b) const {
  // The root decides first, so the same path under two roots makes two separate keys.
  if (a.first != b.first) return a.first < b.first;
  return TNoCaseLess {}(a.second, b.second);
}

std::unique_ptr<platform::IRegistry> FakeRegistry::CreateRegistry() {
  return std::make_unique<FakeRegistryAccess>(*this);
}

bool FakeRegistry::KeyExists(platform::TRegistryRoot root, const std::string& path) const {
  return Keys.contains(TKeyName {root, path});
}

std::optional<std::string> FakeRegistry::Value(platform::TRegistryRoot root, const std::string& path,
                                               const std::string& name) const {
  const auto key = Keys.find(TKeyName {root, path});
  if (key == Keys.end()) return std::nullopt;
  // The name is looked up as given, with no code page conversion, so a test must ask for it in its
  // stored form. A const find also keeps the inspection from adding keys or calls.
  const auto value = key->second.find(name);
  if (value == key->second.end()) return std::nullopt;
  return value->second;
}

}  // namespace horalink::testing
