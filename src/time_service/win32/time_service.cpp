// The service's life: start, run the pipe server, stop on the service manager's request.
#include "time_service/win32/time_service.h"

#include <cstdint>
#include <memory>

#include "platform/event_log.h"
#include "platform/win32/text_win32.h"
#include "product/product_info.h"
#include "sync/sample_plan.h"
#include "time_service_link/time_service_deadline.h"
#include "time_service_link/time_service_protocol.h"
#include "time_service/service_events.h"
#include "time_service/win32/service_host.h"
#include "time_service/win32/service_privileges.h"

namespace horalink::time_service {
namespace {

// Starting takes a moment; stopping may wait for the exchanges under way.
constexpr DWORD kStartHintMs = 5000;
// The longest synchronisation a request can ask for, after its name's lookup.
const DWORD kStopHintMs =
    static_cast<DWORD>(time_service_link::TimeServiceExchangeMs(time_service_link::kServiceMaxReplyWaitMs, sync::kMaxSamples)) +
    time_service_link::kServiceMaxLookupMs + 5000;

}  // namespace

TTimeService::~TTimeService() {
  if (stop_event_ != nullptr) CloseHandle(stop_event_);
}

DWORD WINAPI TTimeService::Control(DWORD control, DWORD, void*, void* context) {
  auto& service = *static_cast<TTimeService*>(context);
  switch (control) {
    case SERVICE_CONTROL_STOP:
    case SERVICE_CONTROL_SHUTDOWN:
      service.Report(SERVICE_STOP_PENDING, NO_ERROR, kStopHintMs);
      SetEvent(service.stop_event_);
      return NO_ERROR;
    case SERVICE_CONTROL_INTERROGATE:
      return NO_ERROR;
    default:
      return ERROR_CALL_NOT_IMPLEMENTED;
  }
}

void TTimeService::Report(DWORD state, DWORD exit_code, DWORD wait_hint_ms) {
  const std::lock_guard<std::mutex> lock(status_mutex_);
  status_.dwServiceType = SERVICE_WIN32_OWN_PROCESS;
  status_.dwCurrentState = state;
  status_.dwControlsAccepted = state == SERVICE_RUNNING ? SERVICE_ACCEPT_STOP | SERVICE_ACCEPT_SHUTDOWN : 0;
  status_.dwWin32ExitCode = exit_code;
  status_.dwServiceSpecificExitCode = 0;
  status_.dwWaitHint = wait_hint_ms;
  const bool pending = state == SERVICE_START_PENDING || state == SERVICE_STOP_PENDING;
  status_.dwCheckPoint = pending ? status_.dwCheckPoint + 1 : 0;
  SetServiceStatus(status_handle_, &status_);
}

void TTimeService::Run() {
  const std::wstring name = platform::win32::Utf8ToWide(time_service_link::kTimeServiceName);
  status_handle_ = RegisterServiceCtrlHandlerExW(name.c_str(), &TTimeService::Control, this);
  if (status_handle_ == nullptr) return;
  Report(SERVICE_START_PENDING, NO_ERROR, kStartHintMs);

  // The service's own source in its own log, which users cannot write (the
  // package registers both); a failed start is written there too.
  const std::unique_ptr<platform::IEventLog> events = platform::CreateEventLog(product::kServiceEventSource);
  stop_event_ = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  if (stop_event_ == nullptr) {
    const DWORD error = GetLastError();
    events->Report(StartFailedEvent(
        StartFailureReason(TStartStep::StopEvent, error, platform::win32::Win32ErrorText(error))));
    Report(SERVICE_STOPPED, error);
    return;
  }
  // What a fault in the service could misuse is gone before any client is heard.
  KeepOnlyClockPrivileges();

  // A pipe name already taken stops the service with a non-zero exit code
  // (ERROR_ACCESS_DENIED) that the service manager shows and may act on.
  const DWORD exit_code = RunTimeServiceHost(stop_event_, *events, [this] { Report(SERVICE_RUNNING); });
  if (exit_code == ERROR_SUCCESS) Report(SERVICE_STOP_PENDING, NO_ERROR, kStartHintMs);
  Report(SERVICE_STOPPED, exit_code);
}

}  // namespace horalink::time_service
