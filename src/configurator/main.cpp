// Horalink.exe, the Configurator: the real services and windows on the Win32 backend.
#include "configurator/program.h"
#include "platform/dll_search.h"
#include "platform/services.h"
#include "sync/step_agreement.h"
#include "time_service_link/time_service_protocol.h"
#include "ui/win32/win32_backend.h"
#include "ui/win32/windows_api.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  // First of all: no DLL from the program's own folder, where users may create files.
  horalink::platform::RestrictDllSearchToSystemFolder();
  // The services outlive the backend, which waits for a sync still running
  // on them (the window closed during it) before the program ends.
  horalink::platform::TSystemServices services(horalink::time_service_link::kTimeServiceName,
                                                horalink::time_service_link::kTimeServicePipeName,
                                                horalink::sync::BuildTimeFloor());
  horalink::ui::win32::TWin32Backend backend;
  horalink::ui::TApplication application(backend);
  // The exit code says whether the settings were saved, for the window
  // that started this one elevated to save them.
  return horalink::configurator::RunProgram(application, services.Bundle());
}
