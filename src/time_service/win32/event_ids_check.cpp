// The message table's ids, as windmc writes them from the message file, checked at build time against the catalogue.
#include <windows.h>

#include "event_messages.h"
#include "product/event_catalogue.h"

namespace horalink::product::events {

static_assert(HORALINK_SERVICE_CLOCK_SET == kServiceClockSet.Id);
static_assert(HORALINK_SERVICE_REQUEST_REFUSED == kServiceRequestRefused.Id);
static_assert(HORALINK_SERVICE_START_FAILED == kServiceStartFailed.Id);
static_assert(HORALINK_SERVICE_STEP_BUDGET_EXCEEDED == kServiceStepBudgetExceeded.Id);
static_assert(HORALINK_AGENT_SYNC_SUCCEEDED == kAgentSyncSucceeded.Id);
static_assert(HORALINK_AGENT_SYNC_FAILED == kAgentSyncFailed.Id);
static_assert(HORALINK_WINDOWS_TIME_ALSO_SYNCS == kWindowsTimeAlsoSyncs.Id);

}  // namespace horalink::product::events
