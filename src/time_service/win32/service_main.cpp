// HoralinkService.exe: hands its one service to the service manager's
// dispatcher, or, started with arguments, runs the install's one command.
#include <windows.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/dll_search.h"
#include "platform/registry.h"
#include "platform/win32/text_win32.h"
#include "sync/time_service_protocol.h"
#include "time_service/allow_servers_command.h"
#include "time_service/win32/time_service.h"

namespace {

void WINAPI ServiceMain(DWORD, LPWSTR*) {
  horalink::time_service::TTimeService service;
  service.Run();
}

// The install's "--allow-servers PORT NAME..." (see allow_servers_command.h);
// never the service. Any other arguments are refused.
int RunCommand(const std::vector<std::string>& arguments) {
  const std::optional<horalink::time_service::TAllowServersCommand> command =
      horalink::time_service::ParseAllowServersCommand(arguments);
  if (!command) return ERROR_INVALID_PARAMETER;
  const std::unique_ptr<horalink::platform::IRegistry> registry = horalink::platform::CreateRegistry();
  return horalink::time_service::RunAllowServersCommand(*command, *registry) ? 0 : ERROR_CANTWRITE;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, LPWSTR, int) {
  // First of all: no DLL from the program's own folder.
  horalink::platform::RestrictDllSearchToSystemFolder();
  // The service manager starts the service with no arguments on the
  // program's command line (a service's own arguments reach ServiceMain).
  if (__argc > 1) {
    std::vector<std::string> arguments;
    for (int i = 1; i < __argc; ++i) arguments.push_back(horalink::platform::win32::WideToUtf8(__wargv[i]));
    return RunCommand(arguments);
  }
  std::wstring name = horalink::platform::win32::Utf8ToWide(horalink::sync::kTimeServiceName);
  SERVICE_TABLE_ENTRYW services[] = {{name.data(), &ServiceMain}, {nullptr, nullptr}};
  // Returns when the service has stopped; fails at once when the program was
  // not started by the service manager.
  return StartServiceCtrlDispatcherW(services) ? 0 : static_cast<int>(GetLastError());
}
