// Opens the Configurator, presses "&Синхронизировать сейчас", saves a
// screenshot of the window with the result's message box, writes the status
// bar's text to a file, answers the box and closes the window. The run
// command's path without a display and the installer test use it.
// Usage: configurator_sync_now.exe PATH\Horalink.exe RESULT_FILE
// Exit code 0 only when the status bar reports a synchronised clock.
#include <windows.h>

#include <cstdio>
#include <exception>
#include <stdexcept>
#include <string>

#include "driver/message_box.h"
#include "driver/program.h"
#include "driver/runner_protocol.h"
#include "driver/screenshot.h"
#include "driver/text.h"
#include "driver/window.h"

namespace horalink::e2e {
namespace {

constexpr char kCaption[] = "Horalink v1.0 - Конфигуратор";
constexpr char kResultCaption[] = "Horalink";
constexpr char kSuccessPrefix[] = "Время успешно синхронизировано ";
constexpr int kStartTimeoutMs = 30000;  // a cold Wine prefix starts slowly
constexpr int kResultTimeoutMs = 30000;

void WriteResult(const std::wstring& path, const std::string& status) {
  FILE* file = _wfopen(path.c_str(), L"wb");
  if (file == nullptr) throw std::runtime_error("cannot write " + Utf8(path));
  fprintf(file, "%s\n", status.c_str());
  fclose(file);
}

// Runs the Configurator once; returns the status bar's text after the sync.
std::string SyncNow(const std::string& configurator) {
  const std::string folder = configurator.substr(0, configurator.find_last_of("\\/") + 1);
  TProgram program(configurator, "", folder);
  const TWindow form = program.WaitForWindow(kCaption, kStartTimeoutMs);
  if (!form.Control("Button1").Click()) throw std::runtime_error("the sync button cannot be pressed");
  const TMessageBox result = TMessageBox::Find(kResultCaption, program.ProcessId(), kResultTimeoutMs);
  const std::string status = form.Control("StatusBar1").Text();
  if (ScreenshotsAvailable()) TakeScreenshot("configurator", Grown(Union(form.ScreenRect(), result.ScreenRect()), 8));
  result.Press(IDOK);
  form.Close();
  if (!program.WaitForExit()) throw std::runtime_error("the Configurator did not end when its window was closed");
  return status;
}

int Run(int argc, wchar_t** argv) {
  if (argc != 3) {
    fprintf(stderr, "usage: configurator_sync_now.exe PATH\\Horalink.exe RESULT_FILE\n");
    return 2;
  }
  try {
    const std::string status = SyncNow(Utf8(argv[1]));
    WriteResult(argv[2], status);
    return status.rfind(kSuccessPrefix, 0) == 0 ? 0 : 1;
  } catch (const std::exception& error) {
    fprintf(stderr, "configurator_sync_now: %s\n", error.what());
    WriteResult(argv[2], std::string("(no result: ") + error.what() + ")");
    return 1;
  }
}

}  // namespace
}  // namespace horalink::e2e

int wmain(int argc, wchar_t** argv) {
  horalink::e2e::BecomeDpiAware();
  const int code = horalink::e2e::Run(argc, argv);
  fflush(stdout);
  horalink::e2e::WriteExitCode(code);
  return code;
}
