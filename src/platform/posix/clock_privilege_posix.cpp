// The right to set the clock on POSIX systems: no access tokens to adjust.
#include <memory>

#include "platform/system_services.h"

namespace horalink::platform {
namespace {

// clock_settime itself needs CAP_SYS_TIME and fails without touching the
// clock when the process lacks it, so there is nothing to enable first.
class PosixClockPrivilege final : public IClockPrivilege {
 public:
  bool IsNtFamily() override { return false; }
  bool OpenProcessToken() override { return false; }
  void LookupSystemTimePrivilege() override {}
  bool EnableSystemTimePrivilege() override { return false; }
  void RestorePrivileges() override {}
  void CloseToken() override {}
  bool CanEnableSystemTimePrivilege() override { return true; }
};

}  // namespace

std::unique_ptr<IClockPrivilege> CreateClockPrivilege() { return std::make_unique<PosixClockPrivilege>(); }

}  // namespace horalink::platform
