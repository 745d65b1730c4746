// Runs the component layer's behaviour tests on the offscreen backend.
#include "offscreen_driver.h"
#include "ui_rules.h"

namespace horalink::testing {

HORALINK_INSTANTIATE_UI_RULES(Offscreen, OffscreenDriverFactory());

}  // namespace horalink::testing
