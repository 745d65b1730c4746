// The real services bundle: each service from its own factory, in one call.
#include "platform/services.h"

#include "platform/system_services.h"
#include "platform/time_service_client.h"

namespace horalink::platform {

TSystemServices::TSystemServices()
    : clock_(CreateSystemClock()),
      privilege_(CreateClockPrivilege()),
      network_(CreateNetwork()),
      files_(CreateFileSystem()),
      process_(CreateProcessService()),
      shell_(CreateShell()),
      formats_(CreateRegionalFormats()),
      windows_(CreateWindowCloser()),
      time_service_(CreateTimeServiceLink()) {}

TServices TSystemServices::Bundle() {
  return TServices{*clock_, *privilege_, *network_, *files_, *process_, [] { return CreateRegistry(); }, *shell_, *formats_, *windows_,
                   *time_service_};
}

}  // namespace horalink::platform
