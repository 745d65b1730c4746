// Starting programs and opening documents or addresses through the shell.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace horalink::platform {

// A window of the system as an opaque handle value (an HWND on Windows);
// 0 for no window.
using TNativeWindowHandle = std::uintptr_t;

// Show commands, with the values of the Win32 SW_ constants.
constexpr int kShowHide = 0;        // SW_HIDE
constexpr int kShowNormal = 1;      // SW_SHOWNORMAL: a normal window
constexpr int kShowCurrentSize = 5; // SW_SHOW: the current size and position

// A program this one started, until it ends.
class IStartedProcess {
 public:
  virtual ~IStartedProcess() = default;
  // Waits up to timeout_ms for the program to end: its exit code, or nothing
  // while it still runs.
  virtual std::optional<uint32_t> WaitForExit(int timeout_ms) = 0;
};

// What came of asking for an elevated start.
enum class TElevatedStartOutcome {
  Started,   // the program runs as an administrator
  Declined,  // the user declined the system's consent prompt
  Failed,    // the system could not start it
};

struct TElevatedStart {
  TElevatedStartOutcome Outcome = TElevatedStartOutcome::Failed;
  std::unique_ptr<IStartedProcess> Process;  // when Started
  std::string ErrorText;                     // the system's description, when Failed
};

class IShell {
 public:
  virtual ~IShell() = default;

  // Starts a program or opens a document or address. An empty verb stands for
  // the shell's default verb; empty parameters or directory for none. The
  // outcome is not reported: the callers do not examine it.
  virtual void Execute(TNativeWindowHandle owner, const std::string& verb, const std::string& file,
                       const std::string& parameters, const std::string& directory, int show_command) = 0;

  // Starts the program at file (a full path) with parameters as an
  // administrator, through the system's consent prompt (the verb "runas"),
  // shown normally, the prompt owned by owner. Returns once the program has
  // started or the start was declined or failed.
  virtual TElevatedStart StartElevated(TNativeWindowHandle owner, const std::string& file,
                                       const std::string& parameters) = 0;
};

// The shell of the system this program is built for.
std::unique_ptr<IShell> CreateShell();

}  // namespace horalink::platform
