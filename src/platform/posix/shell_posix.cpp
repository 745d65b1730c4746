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

  // No consent prompt here, and no Windows program to start.
  TElevatedStart StartElevated(TNativeWindowHandle, const std::string&, const std::string&) override {
    TElevatedStart start;
    start.ErrorText = "An elevated start is not available on this system";
    return start;
  }
};

}  // namespace

std::unique_ptr<IShell> CreateShell() { return std::make_unique<PosixShell>(); }

}  // namespace horalink::platform
