// HoralinkService.exe: hands its one service to the service manager's dispatcher.
#include <windows.h>

#include "platform/dll_search.h"
#include "sync/time_service_protocol.h"
#include "platform/win32/text_win32.h"
#include "time_service/win32/time_service.h"

namespace {

void WINAPI ServiceMain(DWORD, LPWSTR*) {
  horalink::time_service::TTimeService service;
  service.Run();
}

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  // First of all: no DLL from the program's own folder.
  horalink::platform::RestrictDllSearchToSystemFolder();
  std::wstring name = horalink::platform::win32::Utf8ToWide(horalink::sync::kTimeServiceName);
  SERVICE_TABLE_ENTRYW services[] = {{name.data(), &ServiceMain}, {nullptr, nullptr}};
  // Returns when the service has stopped; fails at once when the program was
  // not started by the service manager.
  return StartServiceCtrlDispatcherW(services) ? 0 : static_cast<int>(GetLastError());
}
