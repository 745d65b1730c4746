// A stand-in for the shell that starts nothing and records every call.
#include "support/fake_shell.h"

#include <memory>
#include <optional>

namespace horalink::testing {

void FakeShell::Execute(platform::TNativeWindowHandle owner, const std::string& verb, const std::string& file,
                        const std::string& parameters, const std::string& directory, int show_command) {
  Calls.push_back(TShellCall {owner, verb, file, parameters, directory, show_command});
}

namespace {

// A started program that has already ended with its exit code.
class EndedProcess final : public platform::IStartedProcess {
 public:
  explicit EndedProcess(uint32_t exit_code) : exit_code_(exit_code) {}
  std::optional<uint32_t> WaitForExit(int) override { return exit_code_; }

 private:
  uint32_t exit_code_;
};

}  // namespace

platform::TElevatedStart FakeShell::StartElevated(platform::TNativeWindowHandle owner, const std::string& file,
                                                  const std::string& parameters) {
  ElevatedCalls.push_back(TElevatedCall {owner, file, parameters});
  platform::TElevatedStart start;
  start.Outcome = ElevatedOutcome;
  if (ElevatedOutcome == platform::TElevatedStartOutcome::Started) {
    start.Process = std::make_unique<EndedProcess>(ElevatedExitCode);
  } else if (ElevatedOutcome == platform::TElevatedStartOutcome::Failed) {
    start.ErrorText = ElevatedErrorText;
  }
  return start;
}

}  // namespace horalink::testing
