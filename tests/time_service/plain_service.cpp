// time_service_plain.exe: the time service's code from start to stop run as
// a plain process, for the Wine test: a service started by Wine's service
// manager writes its debug output where no test reads it, while this
// process's events show on its own standard error (WINEDEBUG=+eventlog).
// Prints RUNNING once the pipe is open, and EXIT and the code at the end;
// stops once STOP_FILE exists.
// Usage: time_service_plain STOP_FILE
#include <windows.h>

#include <cstdio>
#include <memory>
#include <string>
#include <thread>

#include "platform/event_log.h"
#include "product/product_info.h"
#include "time_service/win32/service_host.h"

int wmain(int argc, wchar_t** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: time_service_plain STOP_FILE\n");
    return 2;
  }
  const std::wstring stop_file = argv[1];
  const HANDLE stop_event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  if (stop_event == nullptr) return 1;
  std::thread watcher([&] {
    while (WaitForSingleObject(stop_event, 100) == WAIT_TIMEOUT) {
      if (GetFileAttributesW(stop_file.c_str()) != INVALID_FILE_ATTRIBUTES) SetEvent(stop_event);
    }
  });
  const std::unique_ptr<horalink::platform::IEventLog> events =
      horalink::platform::CreateEventLog(horalink::product::kServiceEventSource);
  const DWORD code = horalink::time_service::RunTimeServiceHost(stop_event, *events, [] {
    std::printf("RUNNING\n");
    std::fflush(stdout);
  });
  SetEvent(stop_event);
  watcher.join();
  std::printf("EXIT %lu\n", code);
  return static_cast<int>(code);
}
