// An in-memory registry for tests: roots can be made to refuse and writes to
// fail, and every key, value and call is kept for the test to inspect. Like
// the system's, it matches key paths and value names without regard to the
// case of ASCII letters, keeps names and data as the ANSI code page holds
// them, and refuses a path that starts with a backslash.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/registry.h"

namespace horalink::testing {

// The registry itself. Code under test reaches it through the accesses that
// CreateRegistry hands out (each with its own open key, all sharing these
// keys), so a test can give out a new access per operation and still see
// every change. The registry must outlive its accesses.
class FakeRegistry {
 public:
  // Orders text without regard to the case of ASCII letters.
  struct TNoCaseLess {
    bool operator()(const std::string& a, const std::string& b) const;
  };
  // Orders keys by root, then path without regard to case.
  struct TKeyNameLess {
    bool operator()(const std::pair<platform::TRegistryRoot, std::string>& a,
                    const std::pair<platform::TRegistryRoot, std::string>& b) const;
  };
  using TKeyName = std::pair<platform::TRegistryRoot, std::string>;
  using TValues = std::map<std::string, std::string, TNoCaseLess>;  // name -> string data

  // A root whose keys cannot be opened, as for a user without the rights.
  bool LocalMachineRefuses = false;
  bool CurrentUserRefuses = false;
  // Every write of a value fails, as when the system refuses it.
  bool WritesFail = false;

  // The keys that exist, by root and path, with their values.
  std::map<TKeyName, TValues, TKeyNameLess> Keys;

  // Every call of every access, in order, e.g.
  // "OpenKey HKEY_CURRENT_USER\Software\X", "OpenExistingKey ...", "OpenKeyToRead ...",
  // "ReadString Name", "DeleteValue Name", "WriteString Name=Data", "CloseKey".
  std::vector<std::string> Calls;

  // A new access to this registry, with no key open.
  std::unique_ptr<platform::IRegistry> CreateRegistry();

  bool KeyExists(platform::TRegistryRoot root, const std::string& path) const;
  // The data of a value; nothing when the key or the value does not exist.
  std::optional<std::string> Value(platform::TRegistryRoot root, const std::string& path,
                                   const std::string& name) const;
};

}  // namespace horalink::testing
