// What a program run by run-e2e.sh owes the runner.
#include "driver/runner_protocol.h"

#include <windows.h>

#include <cstdio>
#include <cstdlib>

namespace horalink::e2e {

void BecomeDpiAware() {
  using SetContextFunction = BOOL(WINAPI*)(HANDLE);
  // Looked up at run time because older versions of user32.dll do not export it; a direct import
  // would keep the program from starting there.
  const auto set_context = reinterpret_cast<SetContextFunction>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"user32.dll"), "SetProcessDpiAwarenessContext")));
  // DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2 is (HANDLE)-4.
  if (set_context == nullptr || !set_context(reinterpret_cast<HANDLE>(static_cast<INT_PTR>(-4)))) {
    SetProcessDPIAware();
  }
}

void WriteExitCode(int code) {
  const wchar_t* path = _wgetenv(L"HORALINK_E2E_EXIT_FILE");
  if (path == nullptr) return;
  // Binary mode keeps the newline a single byte, so code 0 becomes two bytes with no carriage
  // return.
  FILE* file = _wfopen(path, L"wb");
  if (file == nullptr) return;
  fprintf(file, "%d\n", code);
  fclose(file);
}

}  // namespace horalink::e2e
