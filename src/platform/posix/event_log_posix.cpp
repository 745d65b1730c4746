// The event log on POSIX systems, which have none the programs write to: every event is dropped.
#include <memory>

#include "platform/event_log.h"

namespace horalink::platform {
namespace {

class TPosixEventLog final : public IEventLog {
 public:
  void Report(const TEvent&) override {}
};

}  // namespace

std::unique_ptr<IEventLog> CreateEventLog(const std::string&) { return std::make_unique<TPosixEventLog>(); }

}  // namespace horalink::platform
