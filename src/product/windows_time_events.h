// The event that says Windows' own time service also sets the clock, as both the Agent and the time service write it.
#pragma once

#include <string>

#include "platform/event_log.h"
#include "product/event_catalogue.h"

namespace horalink::product::events {

// W32Time's Type as read (empty: missing), its servers as a user reads
// them (empty: none) and the notice the user is told.
inline platform::TEvent WindowsTimeAlsoSyncs(const std::string& type, const std::string& servers,
                                             const std::string& notice) {
  return MakeEvent(kWindowsTimeAlsoSyncs, {EventText(type), EventText(servers), EventText(notice)});
}

}  // namespace horalink::product::events
