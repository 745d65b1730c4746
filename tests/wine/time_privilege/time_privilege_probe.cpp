// time_privilege_probe.exe [args...]: tells whether this process can enable
// the system-time privilege, through the clock privilege the programs use.
// Exits 10 when it can, 20 when it cannot, plus the number of its arguments
// (so a caller sees they arrived), and writes each argument to the file
// named by HORALINK_PROBE_ARGS when that is set. A test tool, not shipped.
#include <windows.h>

#include <cstdio>
#include <cstdlib>

#include "platform/system_services.h"

int wmain(int argc, wchar_t** argv) {
  const bool can = horalink::platform::CreateClockPrivilege()->CanEnableSystemTimePrivilege();
  std::printf("can enable the system-time privilege: %s\n", can ? "yes" : "no");
  if (const wchar_t* path = _wgetenv(L"HORALINK_PROBE_ARGS")) {
    if (FILE* file = _wfopen(path, L"w, ccs=UTF-8")) {
      for (int i = 1; i < argc; ++i) std::fwprintf(file, L"[%ls]\n", argv[i]);
      std::fclose(file);
    }
  }
  return (can ? 10 : 20) + (argc - 1);
}
