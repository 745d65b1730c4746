// Starting programs and opening documents or addresses through the shell.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace horalink::platform {

// A window of the system as an opaque handle value (an HWND on Windows);
// 0 for no window.
using TNativeWindowHandle = std::uintptr_t;

// Show commands, with the values of the Win32 SW_ constants.
constexpr int kShowHide = 0;        // SW_HIDE
constexpr int kShowNormal = 1;      // SW_SHOWNORMAL: a normal window
constexpr int kShowCurrentSize = 5; // SW_SHOW: the current size and position

class IShell {
 public:
  virtual ~IShell() = default;

  // Starts a program or opens a document or address. An empty verb stands for
  // the shell's default verb; empty parameters or directory for none. The
  // outcome is not reported: the callers do not examine it.
  virtual void Execute(TNativeWindowHandle owner, const std::string& verb, const std::string& file,
                       const std::string& parameters, const std::string& directory, int show_command) = 0;
};

// The shell of the system this program is built for.
std::unique_ptr<IShell> CreateShell();

}  // namespace horalink::platform
