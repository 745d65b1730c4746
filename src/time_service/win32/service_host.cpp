// The time service's work: its services made, the pipe opened (a failure reported), clients served until the stop.
#include "time_service/win32/service_host.h"

#include <cstdint>
#include <memory>
#include <string>

#include "platform/file_system.h"
#include "platform/known_folders.h"
#include "platform/system_services.h"
#include "platform/win32/text_win32.h"
#include "platform/windows_time.h"
#include "product/product_info.h"
#include "time_service_link/time_service_protocol.h"
#include "time_service/bounded_lookup.h"
#include "sync/step_agreement.h"
#include "time_service/direct_exchanger.h"
#include "time_service/monotonic_clock.h"
#include "time_service/request_handler.h"
#include "time_service/service_events.h"
#include "time_service/step_budget.h"
#include "time_service/step_budget_state.h"
#include "time_service/win32/pipe_server.h"
#include "time_service/win32/registry_machine_settings.h"

namespace horalink::time_service {
namespace {

// Lookups at once, abandoned ones included: one for each pipe instance, and
// as many again still running after their deadline; of them, a caller's
// one request's and one abandoned, so that one caller's requests for a name
// that resolves slowly, one after another, leave the others theirs.
constexpr int kMaxRunningLookups = 2 * static_cast<int>(kPipeInstances);
constexpr int kMaxRunningLookupsPerCaller = 2;

class TTickClock final : public IMonotonicClock {
 public:
  uint64_t Milliseconds() override { return GetTickCount64(); }
};

// The step budget's file: in the profile of the service's own account
// (LocalService's %LOCALAPPDATA%\Horalink), where only that account,
// SYSTEM and the administrators may write. Empty when there is no such
// folder: the budget is then kept in memory only.
std::string StepBudgetPath(platform::IFileSystem& files) {
  const std::string local_app_data = platform::CreateKnownFolders()->Path(platform::TKnownFolder::LocalAppData);
  if (local_app_data.empty()) return {};
  const std::string folder = local_app_data + product::kDataFolderName;
  if (!files.MakeFolder(folder)) return {};
  return folder + "\\" + kStepBudgetFileName;
}

}  // namespace

DWORD RunTimeServiceHost(HANDLE stop_event, platform::IEventLog& events, const std::function<void()>& running,
                         uint64_t warning_spacing_ms) {
  const std::unique_ptr<platform::ISystemClock> clock = platform::CreateSystemClock();
  // Shared with the name lookups' workers, which may outlive a request
  // (and, abandoned at the deadline, this function).
  const std::shared_ptr<platform::INetwork> network = platform::CreateNetwork();
  TRegistryMachineSettings settings;
  const std::unique_ptr<platform::IClockPrivilege> privilege = platform::CreateClockPrivilege();
  TTickClock ticks;
  TBoundedLookup lookup([network](const std::string& host) { return network->Resolve(host); },
                        time_service_link::kServiceMaxLookupMs, kMaxRunningLookups, kMaxRunningLookupsPerCaller);
  const std::unique_ptr<platform::IFileSystem> files = platform::CreateFileSystem();
  const std::string budget_path = StepBudgetPath(*files);
  TStepBudgetFile budget_file(*files, budget_path);
  const std::unique_ptr<TStepBudget> budget = budget_path.empty()
                                                  ? std::make_unique<TStepBudget>(ticks)
                                                  : std::make_unique<TStepBudget>(ticks, *clock, budget_file);
  TDirectExchanger exchanger(*network, *clock, *privilege, [](int ms) { Sleep(static_cast<DWORD>(ms)); }, lookup,
                             *budget, sync::BuildTimeFloor());
  TRequestHandler handler(settings, exchanger, ticks, events, warning_spacing_ms);
  TPipeServer server(handler, stop_event);
  const DWORD opened = server.Open();
  if (opened != ERROR_SUCCESS) {
    events.Report(StartFailedEvent(
        StartFailureReason(TStartStep::Pipe, opened, platform::win32::Win32ErrorText(opened))));
    return opened;
  }
  running();
  // Once a start: whether Windows' own time service sets the clock as well.
  ReportWindowsTime(*platform::CreateWindowsTime(), events);
  server.Run();
  return ERROR_SUCCESS;
}

}  // namespace horalink::time_service
