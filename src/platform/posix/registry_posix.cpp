// The registry on POSIX systems, which have none: every key refuses to open,
// so deletions do nothing, reads find nothing and writes raise their error.
#include <memory>

#include "platform/registry.h"

namespace horalink::platform {
namespace {

class PosixRegistry final : public IRegistry {
 public:
  bool OpenKey(TRegistryRoot, const std::string&) override { return false; }
  bool OpenExistingKey(TRegistryRoot, const std::string&) override { return false; }
  bool OpenKeyToRead(TRegistryRoot, const std::string&) override { return false; }
  std::optional<std::string> ReadString(const std::string&) override { return std::nullopt; }
  void DeleteValue(const std::string&) override {}
  void WriteString(const std::string& name, const std::string&) override {
    throw ERegistryException::FailedToSetData(name);
  }
  void CloseKey() override {}
};

}  // namespace

std::unique_ptr<IRegistry> CreateRegistry() { return std::make_unique<PosixRegistry>(); }

}  // namespace horalink::platform
