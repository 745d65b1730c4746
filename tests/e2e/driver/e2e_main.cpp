// The entry point of the end-to-end test programs: GoogleTest, with the
// exit code written where run-e2e.sh reads it (Wine's explorer, which runs
// the program on its own desktop, does not pass the exit code on).
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

namespace {

// Positions and sizes are read in real pixels, whatever the screen's DPI.
void BecomeDpiAware() {
  using SetContextFunction = BOOL(WINAPI*)(HANDLE);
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
  FILE* file = _wfopen(path, L"wb");
  if (file == nullptr) return;
  fprintf(file, "%d\n", code);
  fclose(file);
}

}  // namespace

int main(int argc, char** argv) {
  BecomeDpiAware();
  testing::InitGoogleTest(&argc, argv);
  const int code = RUN_ALL_TESTS();
  fflush(stdout);
  WriteExitCode(code);
  return code;
}
