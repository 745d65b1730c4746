// Windows' time service on POSIX systems: there is none.
#include "platform/windows_time.h"

namespace horalink::platform {
namespace {

class TPosixWindowsTime final : public IWindowsTime {
 public:
  TWindowsTimeState Read() override { return {}; }
};

}  // namespace

std::unique_ptr<IWindowsTime> CreateWindowsTime() { return std::make_unique<TPosixWindowsTime>(); }

}  // namespace horalink::platform
