// A stand-in for the shell that starts nothing and records every call.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/shell.h"

namespace horalink::testing {

// One call of Execute with all its arguments.
struct TShellCall {
  platform::TNativeWindowHandle Owner = 0;
  std::string Verb;
  std::string File;
  std::string Parameters;
  std::string Directory;
  int ShowCommand = 0;

  bool operator==(const TShellCall&) const = default;
};

// One call of StartElevated.
struct TElevatedCall {
  platform::TNativeWindowHandle Owner = 0;
  std::string File;
  std::string Parameters;

  bool operator==(const TElevatedCall&) const = default;
};

class FakeShell final : public platform::IShell {
 public:
  // Every call of Execute, in order.
  std::vector<TShellCall> Calls;

  // Every call of StartElevated, in order, and how each one goes: the
  // outcome, and for a start the exit code the program ends with.
  std::vector<TElevatedCall> ElevatedCalls;
  platform::TElevatedStartOutcome ElevatedOutcome = platform::TElevatedStartOutcome::Started;
  uint32_t ElevatedExitCode = 0;
  std::string ElevatedErrorText = "The system cannot find the file specified.";

  void Execute(platform::TNativeWindowHandle owner, const std::string& verb, const std::string& file,
               const std::string& parameters, const std::string& directory, int show_command) override;
  platform::TElevatedStart StartElevated(platform::TNativeWindowHandle owner, const std::string& file,
                                         const std::string& parameters) override;
};

}  // namespace horalink::testing
