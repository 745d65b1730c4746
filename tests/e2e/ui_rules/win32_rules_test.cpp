// Runs the component layer's behaviour tests on the Win32 backend, under
// Wine in run-e2e.sh's X server.
#include "ui_rules.h"
#include "win32_driver.h"

namespace horalink::testing {

HORALINK_INSTANTIATE_UI_RULES(Win32, Win32DriverFactory());

}  // namespace horalink::testing
