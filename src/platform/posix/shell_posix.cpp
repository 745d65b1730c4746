// The shell on POSIX systems: the programs it would start are Windows
// programs, so nothing is started.
#include <memory>

#include "platform/shell.h"

namespace horalink::platform {
namespace {

class PosixShell final : public IShell {
 public:
  void Execute(TNativeWindowHandle, const std::string&, const std::string&, const std::string&, const std::string&,
               int) override {}
};

}  // namespace

std::unique_ptr<IShell> CreateShell() { return std::make_unique<PosixShell>(); }

}  // namespace horalink::platform
