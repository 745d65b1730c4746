// HoralinkAgent.exe: names the application, creates the hidden tray window
// (whose creation runs the start-up synchronisation) and runs the message
// loop until the Agent is told to end.
#include "agent/tray_form.h"
#include "platform/services.h"
#include "ui/win32/win32_backend.h"
#include "ui/win32/windows_api.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  horalink::platform::TSystemServices system;
  horalink::ui::win32::TWin32Backend backend;
  horalink::ui::TApplication application(backend);
  application.SetTitle(horalink::agent::kApplicationTitle);
  // Attempts every few seconds that all fail the same way pile up no boxes.
  application.SetOneErrorBoxAtATime(true);
  application.CreateForm<horalink::agent::TForm1>(system.Bundle());
  application.Run();
  return 0;
}
