// Local services on POSIX systems, which have no service manager: never installed, and nothing to ask.
#include <memory>

#include "platform/local_service.h"

namespace horalink::platform {
namespace {

class PosixLocalService final : public ILocalService {
 public:
  bool IsInstalled() override { return false; }
  std::optional<std::string> Ask(const std::string&, size_t, int64_t) override { return std::nullopt; }
};

}  // namespace

std::unique_ptr<ILocalService> CreateLocalService(const std::string&, const std::string&) {
  return std::make_unique<PosixLocalService>();
}

std::optional<std::string> AskPipe(const std::string&, uint32_t, const std::string&, size_t, int64_t) {
  return std::nullopt;
}

}  // namespace horalink::platform
