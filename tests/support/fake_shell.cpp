// A stand-in for the shell that starts nothing and records every call.
#include "support/fake_shell.h"

namespace horalink::testing {

void FakeShell::Execute(platform::TNativeWindowHandle owner, const std::string& verb, const std::string& file,
                        const std::string& parameters, const std::string& directory, int show_command) {
  Calls.push_back(TShellCall {owner, verb, file, parameters, directory, show_command});
}

}  // namespace horalink::testing
