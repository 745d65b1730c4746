// The time service on POSIX systems, which have none: never installed, and
// nothing to ask.
#include <memory>

#include "platform/time_service_client.h"

namespace horalink::platform {
namespace {

class PosixTimeServiceLink final : public ITimeServiceLink {
 public:
  bool IsInstalled() override { return false; }
  bool SyncClock(const std::string&, int, int) override { return false; }
};

}  // namespace

std::optional<TSyncReply> AskTimeService(const std::string&, uint32_t, const std::string&, int64_t) {
  return std::nullopt;
}

std::unique_ptr<ITimeServiceLink> CreateTimeServiceLink(const std::string&, const std::string&) {
  return std::make_unique<PosixTimeServiceLink>();
}

}  // namespace horalink::platform
