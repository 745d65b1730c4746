// HoralinkAgent.exe: names the application, creates the hidden tray window
// (whose creation runs the start-up synchronisation) and runs the message
// loop until the Agent is told to end.
#include "agent/tray_form.h"
#include "platform/dll_search.h"
#include "platform/services.h"
#include "sync/time_service_protocol.h"
#include "ui/win32/win32_backend.h"
#include "ui/win32/windows_api.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  // First of all: no DLL from the program's own folder, where users may create files.
  horalink::platform::RestrictDllSearchToSystemFolder();
  horalink::platform::TSystemServices system(horalink::sync::kTimeServiceName, horalink::sync::kTimeServicePipeName);
  horalink::ui::win32::TWin32Backend backend;
  horalink::ui::TApplication application(backend);
  application.SetTitle(horalink::agent::kApplicationTitle);
  // Attempts every few seconds that all fail the same way pile up no boxes.
  application.SetOneErrorBoxAtATime(true);
  application.CreateForm<horalink::agent::TForm1>(system.Bundle());
  application.Run();
  return 0;
}
