// A program under test, started by the driver and ended with the test.
#include "driver/program.h"

#include <stdexcept>

#include "driver/text.h"

namespace horalink::e2e {

TProgram::TProgram(const std::string& path, const std::string& arguments, const std::string& working_directory) {
  // The quotes keep a path with spaces together as the program's first argument.
  std::wstring command_line = L"\"" + Wide(path) + L"\"";
  if (!arguments.empty()) command_line += L" " + Wide(arguments);
  const std::wstring directory = Wide(working_directory);
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION info{};
  // CreateProcessW may write into the command line, so it gets the mutable buffer.
  if (!CreateProcessW(Wide(path).c_str(), command_line.data(), nullptr, nullptr, FALSE, 0, nullptr,
                      directory.empty() ? nullptr : directory.c_str(), &startup, &info)) {
    throw std::runtime_error("cannot start " + path + " (error " + std::to_string(GetLastError()) + ")");
  }
  // Closing this handle does not stop the thread. The process handle stays open until the
  // destructor, for the waits and the exit code.
  CloseHandle(info.hThread);
  process_ = info.hProcess;
  process_id_ = info.dwProcessId;
}

TProgram::~TProgram() {
  if (Running()) Terminate();
  CloseHandle(process_);
}

TWindow TProgram::WaitForWindow(const std::string& caption, int timeout_ms) const {
  return TWindow::FindTopLevel(caption, process_id_, timeout_ms);
}

bool TProgram::WaitForExit(int timeout_ms) {
  return WaitForSingleObject(process_, static_cast<DWORD>(timeout_ms)) == WAIT_OBJECT_0;
}

bool TProgram::Running() const { return WaitForSingleObject(process_, 0) == WAIT_TIMEOUT; }

DWORD TProgram::ExitCode() const {
  DWORD code = 0;
  // While the program still runs this gives STILL_ACTIVE (259), so wait for the exit first.
  GetExitCodeProcess(process_, &code);
  return code;
}

void TProgram::Terminate() {
  TerminateProcess(process_, 255);
  // TerminateProcess only starts the ending; this gives it up to 5 seconds to finish.
  WaitForSingleObject(process_, 5000);
}

std::string PathNextToTest(const std::string& file_name) {
  wchar_t self[MAX_PATH] = {};
  const DWORD n = GetModuleFileNameW(nullptr, self, MAX_PATH);
  std::wstring path(self, n);
  // The + 1 keeps the separator: C:\t\a.exe becomes C:\t\. With no separator, npos + 1 wraps to 0
  // and the folder is empty.
  path = path.substr(0, path.find_last_of(L"\\/") + 1);
  return Utf8(path) + file_name;
}

}  // namespace horalink::e2e
