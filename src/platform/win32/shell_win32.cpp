// The shell on Windows: ShellExecuteW, and ShellExecuteExW with "runas" for
// an elevated start.
#include <windows.h>
#include <shellapi.h>

#include <memory>

#include "platform/shell.h"
#include "platform/win32/text_win32.h"

namespace horalink::platform {
namespace {

// Runs files through the shell, with or without elevation. Execute hands the request over and
// reports nothing back, while StartElevated returns an outcome with an error text or a process
// object to wait on. The UTF-8 arguments become UTF-16 locals that live until the shell call
// returns, because the API gets bare pointers into them. The check below lets show_command pass to
// ShellExecuteW unchanged: the build stops if the portable show constants differ from the Win32
// ones.
static_assert(kShowHide == SW_HIDE && kShowNormal == SW_SHOWNORMAL && kShowCurrentSize == SW_SHOW);

// An empty text stands for none, which the API takes as a null pointer.
const wchar_t* OrNull(const std::wstring& text) { return text.empty() ? nullptr : text.c_str(); }

// An elevated program's process handle, closed when it goes.
class Win32StartedProcess final : public IStartedProcess {
 public:
  explicit Win32StartedProcess(HANDLE process) : process_(process) {}
  ~Win32StartedProcess() override { CloseHandle(process_); }
  Win32StartedProcess(const Win32StartedProcess&) = delete;
  Win32StartedProcess& operator=(const Win32StartedProcess&) = delete;

  // Nothing means that the program still runs after timeout_ms, or that the wait or the exit code
  // query failed. A timeout of 0 only polls, and -1 becomes 0xFFFFFFFF, which is INFINITE.
  std::optional<uint32_t> WaitForExit(int timeout_ms) override {
    if (WaitForSingleObject(process_, static_cast<DWORD>(timeout_ms)) != WAIT_OBJECT_0) return std::nullopt;
    DWORD code = 0;
    if (!GetExitCodeProcess(process_, &code)) return std::nullopt;
    return static_cast<uint32_t>(code);
  }

 private:
  HANDLE process_;
};

class Win32Shell final : public IShell {
 public:
  void Execute(TNativeWindowHandle owner, const std::string& verb, const std::string& file,
               const std::string& parameters, const std::string& directory, int show_command) override {
    const std::wstring wide_verb = win32::Utf8ToWide(verb);
    const std::wstring wide_file = win32::Utf8ToWide(file);
    const std::wstring wide_parameters = win32::Utf8ToWide(parameters);
    const std::wstring wide_directory = win32::Utf8ToWide(directory);
    ShellExecuteW(reinterpret_cast<HWND>(owner), OrNull(wide_verb), wide_file.c_str(), OrNull(wide_parameters),
                  OrNull(wide_directory), show_command);
  }

  TElevatedStart StartElevated(TNativeWindowHandle owner, const std::string& file,
                               const std::string& parameters) override {
    const std::wstring wide_file = win32::Utf8ToWide(file);
    const std::wstring wide_parameters = win32::Utf8ToWide(parameters);
    SHELLEXECUTEINFOW info {};
    info.cbSize = sizeof info;
    // The process handle for the wait; the failure is reported, not shown by the shell.
    info.fMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_FLAG_NO_UI | SEE_MASK_NOASYNC;
    info.hwnd = reinterpret_cast<HWND>(owner);
    info.lpVerb = L"runas";
    info.lpFile = wide_file.c_str();
    info.lpParameters = OrNull(wide_parameters);
    info.nShow = SW_SHOWNORMAL;
    TElevatedStart start;
    if (!ShellExecuteExW(&info)) {
      const DWORD code = GetLastError();
      // ERROR_CANCELLED is what a refusal at the elevation prompt gives, so it counts as the
      // user's decision and carries no error text.
      start.Outcome = code == ERROR_CANCELLED ? TElevatedStartOutcome::Declined : TElevatedStartOutcome::Failed;
      if (code != ERROR_CANCELLED) start.ErrorText = win32::Win32ErrorText(code);
      return start;
    }
    // The shell can succeed without starting a new process, which leaves nothing to wait on. No
    // error code comes with that, so the text of ERROR_INVALID_HANDLE is used.
    if (info.hProcess == nullptr) {
      start.ErrorText = win32::Win32ErrorText(ERROR_INVALID_HANDLE);
      return start;
    }
    start.Outcome = TElevatedStartOutcome::Started;
    start.Process = std::make_unique<Win32StartedProcess>(info.hProcess);
    return start;
  }
};

}  // namespace

std::unique_ptr<IShell> CreateShell() { return std::make_unique<Win32Shell>(); }

}  // namespace horalink::platform
