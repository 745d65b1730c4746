// One copy per session on POSIX systems, where the Windows programs only run
// their tests: every name is free, and there is no window to bring forward.
#include <memory>
#include <string>

#include "platform/single_instance.h"

namespace horalink::platform {
namespace {

class PosixSingleInstance final : public ISingleInstance {
 public:
  bool Claim(const std::string&) override { return true; }
  bool Held(const std::string&) override { return false; }
  bool BringToFront(const std::string&) override { return false; }
};

}  // namespace

std::unique_ptr<ISingleInstance> CreateSingleInstance() { return std::make_unique<PosixSingleInstance>(); }

}  // namespace horalink::platform
