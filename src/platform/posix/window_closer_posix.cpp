// Closing windows by class on POSIX systems: there are no Windows programs
// running here, so there is nothing to close.
#include <memory>

#include "platform/window_closer.h"

namespace horalink::platform {
namespace {

class PosixWindowCloser final : public IWindowCloser {
 public:
  int CloseWindowsOfClass(const std::string&) override { return 0; }
  int CloseWindowsOfClassAndWait(const std::string&, int) override { return 0; }
};

}  // namespace

std::unique_ptr<IWindowCloser> CreateWindowCloser() { return std::make_unique<PosixWindowCloser>(); }

}  // namespace horalink::platform
