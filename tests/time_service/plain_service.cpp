// time_service_plain.exe: the time service's code from start to stop run as
// a plain process, for the Wine test: a service started by Wine's service
// manager writes its debug output where no test reads it, while this
// process's events show on its own standard error (WINEDEBUG=+eventlog).
// Prints RUNNING once the pipe is open, and EXIT and the code at the end;
// stops once STOP_FILE exists. WARNING_SPACING_MS, when given, replaces the
// minute between two warnings about one caller, so that the test sees a
// flood's count in the next warning without waiting that minute.
// Usage: time_service_plain STOP_FILE [WARNING_SPACING_MS]
#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <cwchar>
#include <memory>
#include <string>
#include <thread>

#include "platform/event_log.h"
#include "product/product_info.h"
#include "time_service/win32/service_host.h"

namespace {

int Usage() {
  std::fprintf(stderr, "usage: time_service_plain STOP_FILE [WARNING_SPACING_MS]\n");
  return 2;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc != 2 && argc != 3) return Usage();
  uint64_t warning_spacing_ms = horalink::time_service::kCallerWarningSpacingMs;
  if (argc == 3) {
    wchar_t* end = nullptr;
    warning_spacing_ms = std::wcstoull(argv[2], &end, 10);
    if (end == argv[2] || *end != L'\0') return Usage();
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
  }, warning_spacing_ms);
  SetEvent(stop_event);
  watcher.join();
  std::printf("EXIT %lu\n", code);
  return static_cast<int>(code);
}
