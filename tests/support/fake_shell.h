// A stand-in for the shell that starts nothing and records every call.
#pragma once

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

class FakeShell final : public platform::IShell {
 public:
  // Every call, in order.
  std::vector<TShellCall> Calls;

  void Execute(platform::TNativeWindowHandle owner, const std::string& verb, const std::string& file,
               const std::string& parameters, const std::string& directory, int show_command) override;
};

}  // namespace horalink::testing
