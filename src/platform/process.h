// The running program: where its executable is and what its command line says.
#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace horalink::platform {

// Facts about the running process.
class IProcessService {
 public:
  virtual ~IProcessService() = default;

  // The full path of the running executable file.
  virtual std::string ExecutablePath() = 0;
  // The directory of the executable, with its trailing separator.
  virtual std::string ExecutableDirectory() = 0;
  // The first argument after the program name; empty when there is none.
  virtual std::string FirstArgument() = 0;
  // Everything on the command line after the program name, blanks before it
  // removed; empty when there is nothing.
  virtual std::string Arguments() = 0;
  // The system's own program folder (System32 on Windows), with its trailing
  // separator: the system's programs are started from there by full path,
  // never by a bare name that the working folder could answer.
  virtual std::string SystemDirectory() = 0;
};

// The part of path up to and including its last delimiter (any character of
// delimiters); empty when it has none. With "\\:" this is the directory of a
// Windows path, drive letter included.
std::string ExtractFileDirectory(std::string_view path, std::string_view delimiters);

// The first argument of a raw command line whose first word is the program
// name. Words are separated by blanks and control characters (codes 1 to 32);
// double quotes group blanks into a word and are dropped; a quote left open
// runs to the end. Empty when the command line has no second word.
std::string FirstCommandLineArgument(std::string_view command_line);

// The rest of a raw command line after its first word, the program name (read
// as FirstCommandLineArgument reads words), with the blanks after that word
// removed.
std::string CommandLineArguments(std::string_view command_line);

// The real process service of this system.
std::unique_ptr<IProcessService> CreateProcessService();

}  // namespace horalink::platform
