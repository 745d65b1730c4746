// The real services bundle: each service from its own factory, in one call.
#include "platform/services.h"

#include "platform/system_services.h"

namespace horalink::platform {

// Builds one instance of each system service through its factory, keeps sole ownership of them,
// and lends them out together as a bundle of references. Only the time service takes settings, its
// name and pipe; the clock floor is simply stored and passed on.
TSystemServices::TSystemServices(const std::string& time_service_name, const std::string& time_service_pipe,
                                 TUtcTicks clock_floor)
    : clock_(CreateSystemClock()),
      privilege_(CreateClockPrivilege()),
      network_(CreateNetwork()),
      files_(CreateFileSystem()),
      process_(CreateProcessService()),
      shell_(CreateShell()),
      formats_(CreateRegionalFormats()),
      windows_(CreateWindowCloser()),
      time_service_(CreateLocalService(time_service_name, time_service_pipe)),
      folders_(CreateKnownFolders()),
      instances_(CreateSingleInstance()),
      windows_time_(CreateWindowsTime()),
      clock_floor_(clock_floor) {}

TServices TSystemServices::Bundle() {
  // The values fill TServices by position, so their order must follow its fields. ClockFloor has a
  // default there: leaving out the last value would still compile and mean no floor. The registry
  // is a factory that captures nothing, so every call gives its caller a new object to own.
  return TServices{*clock_, *privilege_, *network_, *files_, *process_, [] { return CreateRegistry(); }, *shell_, *formats_, *windows_,
                   *time_service_, *folders_, *instances_, *windows_time_, clock_floor_};
}

}  // namespace horalink::platform
