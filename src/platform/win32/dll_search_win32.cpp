// The DLL search limited to System32 with SetDefaultDllDirectories.
#include <windows.h>

#include "platform/dll_search.h"

namespace horalink::platform {

bool RestrictDllSearchToSystemFolder() {
  // Looked up at run time: Windows Vista and 7 without KB2533623 lack it, and
  // a static import would keep the program from starting there.
  using TSetDefaultDllDirectories = BOOL(WINAPI*)(DWORD);
  HMODULE kernel = GetModuleHandleW(L"kernel32.dll");
  if (kernel == nullptr) return false;
  auto set_directories = reinterpret_cast<TSetDefaultDllDirectories>(
      reinterpret_cast<void*>(GetProcAddress(kernel, "SetDefaultDllDirectories")));
  if (set_directories == nullptr) return false;
  constexpr DWORD kSearchSystem32 = 0x00000800;  // LOAD_LIBRARY_SEARCH_SYSTEM32
  return set_directories(kSearchSystem32) != FALSE;
}

}  // namespace horalink::platform
