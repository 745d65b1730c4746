// HoralinkService.exe: hands its one service to the service manager's
// dispatcher, or, started with arguments, runs one of the install's commands.
#include <windows.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/dll_search.h"
#include "platform/registry.h"
#include "platform/win32/text_win32.h"
#include "time_service_link/time_service_protocol.h"
#include "time_service/allow_servers_command.h"
#include "time_service/settings_move.h"
#include "time_service/win32/machine_data_files.h"
#include "time_service/win32/time_service.h"

namespace {

void WINAPI ServiceMain(DWORD, LPWSTR*) {
  horalink::time_service::TTimeService service;
  service.Run();
}

// The install's commands, never the service: "--prepare-settings" and
// "--remove-old-settings" (see settings_move.h) and "--allow-servers PORT
// NAME..." (see allow_servers_command.h). Any other arguments are refused. The exit code,
// which the install's log shows beside the command line, says why a command
// failed: 87 bad arguments, 13 a refused server name, 5 a settings folder
// that could not be made the administrators', 1013 a value or file that
// could not be written.
int RunCommand(const std::vector<std::string>& arguments) {
  using namespace horalink::time_service;
  if (IsPrepareSettingsCommand(arguments)) {
    const std::unique_ptr<win32::TMachineDataFiles> files = win32::TMachineDataFiles::ForThisProgram();
    if (!files) return ERROR_PATH_NOT_FOUND;
    switch (RunPrepareSettingsCommand(*files)) {
      case TPrepareSettingsResult::Done: return 0;
      case TPrepareSettingsResult::DataFolderUnsafe: return ERROR_ACCESS_DENIED;
      case TPrepareSettingsResult::CannotWrite: return ERROR_CANTWRITE;
    }
    return ERROR_CANTWRITE;
  }
  if (IsRemoveOldSettingsCommand(arguments)) {
    const std::unique_ptr<win32::TMachineDataFiles> files = win32::TMachineDataFiles::ForThisProgram();
    if (!files) return ERROR_PATH_NOT_FOUND;
    RunRemoveOldSettingsCommand(*files);
    return 0;
  }
  const std::optional<TAllowServersCommand> command = ParseAllowServersCommand(arguments);
  if (!command) return ERROR_INVALID_PARAMETER;
  const std::unique_ptr<horalink::platform::IRegistry> registry = horalink::platform::CreateRegistry();
  switch (RunAllowServersCommand(*command, *registry)) {
    case TAllowServersResult::Done: return 0;
    case TAllowServersResult::RefusedName: return ERROR_INVALID_DATA;
    case TAllowServersResult::CannotWrite: return ERROR_CANTWRITE;
  }
  return ERROR_CANTWRITE;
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
  std::wstring name = horalink::platform::win32::Utf8ToWide(horalink::time_service_link::kTimeServiceName);
  SERVICE_TABLE_ENTRYW services[] = {{name.data(), &ServiceMain}, {nullptr, nullptr}};
  // Returns when the service has stopped; fails at once when the program was
  // not started by the service manager.
  return StartServiceCtrlDispatcherW(services) ? 0 : static_cast<int>(GetLastError());
}
