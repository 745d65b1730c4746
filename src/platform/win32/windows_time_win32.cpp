// W32Time's start type, state and parameters, read with the rights a
// standard user has: the service manager to connect and query, the
// parameters' key to read.
#include <windows.h>

#include <cstring>
#include <vector>

#include "platform/win32/service_handle_win32.h"
#include "platform/win32/text_win32.h"
#include "platform/windows_time.h"

namespace horalink::platform {
namespace {

using win32::TScopedServiceHandle;

// Collects a read-only picture of the service from two independent sources: the service manager,
// through ReadService, and two registry values, through ReadParameter. Read starts from the
// defaults of TWindowsTimeState, and a query that fails leaves its field at the default or empty,
// so a partial answer still comes back. Nothing is cached between calls.
constexpr wchar_t kServiceName[] = L"W32Time";
constexpr wchar_t kParametersKey[] = L"SYSTEM\\CurrentControlSet\\Services\\W32Time\\Parameters";

// A REG_SZ or REG_EXPAND_SZ value of the parameters' key, unexpanded.
std::optional<std::string> ReadParameter(const wchar_t* name) {
  DWORD bytes = 0;
  const DWORD flags = RRF_RT_REG_SZ | RRF_RT_REG_EXPAND_SZ | RRF_NOEXPAND;
  if (RegGetValueW(HKEY_LOCAL_MACHINE, kParametersKey, name, flags, nullptr, nullptr, &bytes) != ERROR_SUCCESS) {
    return std::nullopt;
  }
  // One spare character beyond the reported size: 8 bytes give 8 / 2 + 1 = 5 characters, so the
  // second call is offered 10 bytes. If the value has outgrown that in between, the call fails and
  // nothing is returned.
  std::vector<wchar_t> text(bytes / sizeof(wchar_t) + 1, L'\0');
  bytes = static_cast<DWORD>(text.size() * sizeof(wchar_t));
  if (RegGetValueW(HKEY_LOCAL_MACHINE, kParametersKey, name, flags, nullptr, text.data(), &bytes) != ERROR_SUCCESS) {
    return std::nullopt;
  }
  return win32::WideToUtf8(std::wstring(text.data()));
}

// Failing to open either handle leaves Installed false and the other fields untouched.
void ReadService(TWindowsTimeState& state) {
  TScopedServiceHandle manager(OpenSCManagerW(nullptr, nullptr, SC_MANAGER_CONNECT));
  if (manager.Get() == nullptr) return;
  TScopedServiceHandle service(
      OpenServiceW(manager.Get(), kServiceName, SERVICE_QUERY_CONFIG | SERVICE_QUERY_STATUS));
  if (service.Get() == nullptr) return;
  state.Installed = true;

  DWORD needed = 0;
  // This call is expected to fail: without a buffer it only reports the bytes needed, which cover
  // the structure and the strings it points to.
  QueryServiceConfigW(service.Get(), nullptr, 0, &needed);
  if (needed > 0) {
    std::vector<BYTE> buffer(needed);
    auto* config = reinterpret_cast<QUERY_SERVICE_CONFIGW*>(buffer.data());
    if (QueryServiceConfigW(service.Get(), config, needed, &needed)) {
      switch (config->dwStartType) {
        case SERVICE_DISABLED: state.Start = TServiceStart::Disabled; break;
        case SERVICE_DEMAND_START: state.Start = TServiceStart::Manual; break;
        default: state.Start = TServiceStart::Automatic; break;  // boot, system or auto start
      }
    }
  }

  // Cleared because it still holds the size from the query above; if this query fails without
  // setting it, the trigger block is skipped.
  needed = 0;
  QueryServiceConfig2W(service.Get(), SERVICE_CONFIG_TRIGGER_INFO, nullptr, 0, &needed);
  if (needed > 0) {
    std::vector<BYTE> buffer(needed);
    if (QueryServiceConfig2W(service.Get(), SERVICE_CONFIG_TRIGGER_INFO, buffer.data(), needed, &needed)) {
      // SERVICE_TRIGGER_INFO starts with its count of triggers (mingw's
      // headers lack the structure).
      DWORD triggers = 0;
      if (buffer.size() >= sizeof triggers) std::memcpy(&triggers, buffer.data(), sizeof triggers);
      state.TriggerStart = triggers > 0;
    }
  }

  SERVICE_STATUS status {};
  // Only the full running state counts; a service that is starting, stopping or paused reads as
  // not running.
  if (QueryServiceStatus(service.Get(), &status)) state.Running = status.dwCurrentState == SERVICE_RUNNING;
}

class TWin32WindowsTime final : public IWindowsTime {
 public:
  TWindowsTimeState Read() override {
    TWindowsTimeState state;
    ReadService(state);
    state.Type = ReadParameter(L"Type");
    state.NtpServer = ReadParameter(L"NtpServer");
    return state;
  }
};

}  // namespace

std::unique_ptr<IWindowsTime> CreateWindowsTime() { return std::make_unique<TWin32WindowsTime>(); }

}  // namespace horalink::platform
