// HoralinkAgent.exe: names the application, creates the hidden tray window
// (whose creation runs the start-up synchronisation) and runs the message
// loop until the Agent is told to end.
#include <memory>

#include "agent/tray_form.h"
#include "platform/dll_search.h"
#include "platform/event_log.h"
#include "platform/services.h"
#include "platform/win32/text_win32.h"
#include "product/event_catalogue.h"
#include "sync/step_agreement.h"
#include "time_service_link/time_service_protocol.h"
#include "ui/win32/win32_backend.h"
#include "ui/win32/windows_api.h"

namespace {

// Whether an installer registered the event source (any user may read the key).
bool EventSourceRegistered() {
  HKEY key = nullptr;
  const std::wstring path = horalink::platform::win32::Utf8ToWide(horalink::product::events::kEventSourceKey);
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS) return false;
  RegCloseKey(key);
  return true;
}

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  // First of all: no DLL from the program's own folder, where users may create files.
  horalink::platform::RestrictDllSearchToSystemFolder();
  horalink::platform::TSystemServices system(horalink::time_service_link::kTimeServiceName,
                                             horalink::time_service_link::kTimeServicePipeName,
                                             horalink::sync::BuildTimeFloor());
  // Beside Log.txt, each attempt goes to the system's event log, under the
  // source the MSI registers; the zip's Agent, with no source, writes none.
  const std::unique_ptr<horalink::platform::IEventLog> event_log =
      EventSourceRegistered() ? horalink::platform::CreateEventLog(horalink::product::events::kEventSource) : nullptr;
  horalink::ui::win32::TWin32Backend backend;
  horalink::ui::TApplication application(backend);
  application.SetTitle(horalink::agent::kApplicationTitle);
  // Attempts every few seconds that all fail the same way pile up no boxes.
  application.SetOneErrorBoxAtATime(true);
  application.CreateForm<horalink::agent::TForm1>(system.Bundle(), event_log.get());
  application.Run();
  return 0;
}
