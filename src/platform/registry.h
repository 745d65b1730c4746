// String values under keys of the system registry.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/exception.h"

namespace horalink::platform {

// The registry roots the programs write under.
enum class TRegistryRoot { LocalMachine, CurrentUser };

// The registry refused a write.
class ERegistryException : public Exception {
 public:
  using Exception::Exception;
  // "Failed to set data for '<value name>'".
  static ERegistryException FailedToSetData(const std::string& value_name);
};

// One open key at a time, like a registry object that keeps its current key.
class IRegistry {
 public:
  virtual ~IRegistry() = default;

  // Closes the key open before, then opens the key at path under root with
  // full access, creating it when it is missing. False when it cannot be
  // opened; no key is open then.
  virtual bool OpenKey(TRegistryRoot root, const std::string& path) = 0;
  // Closes the key open before, then opens the existing key at path under
  // root to read and set its values; a missing key is not created. False
  // when the key is missing or this user may not set its values; no key is
  // open then.
  virtual bool OpenExistingKey(TRegistryRoot root, const std::string& path) = 0;
  // Closes the key open before, then opens the existing key at path under
  // root to read its values only, as any user may where only administrators
  // write; a missing key is not created. False when the key is missing or
  // cannot be read; no key is open then.
  virtual bool OpenKeyToRead(TRegistryRoot root, const std::string& path) = 0;
  // A named string value (REG_SZ) of the open key; nothing when no key is
  // open, or the value is missing or holds no string.
  virtual std::optional<std::string> ReadString(const std::string& name) = 0;
  // Deletes a named value of the open key; does nothing when no key is open.
  // Whether a value was deleted is not reported.
  virtual void DeleteValue(const std::string& name) = 0;
  // Sets a named string value (REG_SZ) of the open key; raises
  // ERegistryException FailedToSetData when that fails or no key is open.
  virtual void WriteString(const std::string& name, const std::string& data) = 0;
  // Closes the open key, if any.
  virtual void CloseKey() = 0;
};

// The registry of the system this program is built for.
std::unique_ptr<IRegistry> CreateRegistry();

}  // namespace horalink::platform
