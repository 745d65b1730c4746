// A process service for tests: the executable's path and the raw command line are set by the test.
#pragma once

#include <string>

#include "platform/process.h"

namespace horalink::testing {

class FakeProcessService final : public platform::IProcessService {
 public:
  std::string Executable = "C:\\Program Files\\Horalink\\Horalink.exe";
  // The raw command line, program name first, read by the Windows rule.
  std::string CommandLine = "\"C:\\Program Files\\Horalink\\Horalink.exe\"";

  std::string ExecutablePath() override { return Executable; }
  std::string ExecutableDirectory() override { return platform::ExtractFileDirectory(Executable, "\\:"); }
  std::string FirstArgument() override { return platform::FirstCommandLineArgument(CommandLine); }
  std::string Arguments() override { return platform::CommandLineArguments(CommandLine); }
  std::string SystemDirectory() override { return "C:\\Windows\\system32\\"; }
};

}  // namespace horalink::testing
