// The log line about Windows' own time service.
#include "agent/windows_time_note.h"

#include "product/product_info.h"
#include "sync/windows_time_verdict.h"

namespace horalink::agent {

// Turns the judged state of Windows' time service into one log text. The verdict alone picks the
// wording; the state is used again only to name the servers when the service syncs.
std::string WindowsTimeLogText(const platform::TWindowsTimeState& state) {
  switch (sync::JudgeWindowsTime(state)) {
    case sync::TWindowsTimeVerdict::Absent:
    case sync::TWindowsTimeVerdict::Idle:
      return {};
    case sync::TWindowsTimeVerdict::Syncs: {
      const std::string servers = sync::WindowsTimeServers(state);
      // With no server names the parentheses go too, so the line never shows an empty pair.
      return "  Служба времени Windows тоже синхронизирует часы" +
             (servers.empty() ? std::string() : " (" + servers + ")") +
             ", программы будут переводить их по очереди; передать синхронизацию " HORALINK_PRODUCT_NAME
             ": параметр установки W32TIME=nosync";
    }
    case sync::TWindowsTimeVerdict::Domain:
      return "  Служба времени Windows берет время у домена; время членов домена лучше оставить домену";
  }
  // Each case above returns, so only a verdict the switch does not name ends here, as nothing to
  // tell.
  return {};
}

}  // namespace horalink::agent
