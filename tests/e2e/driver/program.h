// A program under test, started by the driver and ended with the test.
#pragma once

#include <windows.h>

#include <string>

#include "driver/wait.h"
#include "driver/window.h"

namespace horalink::e2e {

class TProgram {
 public:
  // Starts the program with a command-line tail, in working_directory
  // (empty: the driver's own). Throws std::runtime_error when it cannot.
  TProgram(const std::string& path, const std::string& arguments = "", const std::string& working_directory = "");
  // Ends the program if it is still running.
  ~TProgram();
  TProgram(const TProgram&) = delete;
  TProgram& operator=(const TProgram&) = delete;

  DWORD ProcessId() const { return process_id_; }
  // Its visible top-level window with that caption; waits for it.
  TWindow WaitForWindow(const std::string& caption, int timeout_ms = kDefaultTimeoutMs) const;
  // Waits for the program to end; returns whether it did.
  bool WaitForExit(int timeout_ms = kDefaultTimeoutMs);
  bool Running() const;
  // The exit code once it ended.
  DWORD ExitCode() const;
  // Ends it at once.
  void Terminate();

 private:
  HANDLE process_ = nullptr;
  DWORD process_id_ = 0;
};

// The full path of a file in the folder of the running test program.
std::string PathNextToTest(const std::string& file_name);

}  // namespace horalink::e2e
