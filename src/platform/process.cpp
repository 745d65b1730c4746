// Path and command-line rules shared by every process service.
#include "platform/process.h"

namespace horalink::platform {
namespace {

bool IsSeparator(char c) {
  const auto code = static_cast<unsigned char>(c);
  return code >= 1 && code <= ' ';
}

// Reads the word that starts at or after pos, and moves pos past it.
std::string NextWord(std::string_view text, size_t& pos) {
  while (pos < text.size() && IsSeparator(text[pos])) ++pos;
  std::string word;
  bool quoted = false;
  for (; pos < text.size(); ++pos) {
    const char c = text[pos];
    if (c == '"') {
      quoted = !quoted;
    } else if (!quoted && IsSeparator(c)) {
      break;
    } else {
      word += c;
    }
  }
  return word;
}

}  // namespace

std::string ExtractFileDirectory(std::string_view path, std::string_view delimiters) {
  const size_t last = path.find_last_of(delimiters);
  return last == std::string_view::npos ? std::string() : std::string(path.substr(0, last + 1));
}

std::string FirstCommandLineArgument(std::string_view command_line) {
  command_line = command_line.substr(0, command_line.find('\0'));
  size_t pos = 0;
  NextWord(command_line, pos);  // the program name
  return NextWord(command_line, pos);
}

std::string CommandLineArguments(std::string_view command_line) {
  command_line = command_line.substr(0, command_line.find('\0'));
  size_t pos = 0;
  NextWord(command_line, pos);  // the program name
  while (pos < command_line.size() && IsSeparator(command_line[pos])) ++pos;
  return std::string(command_line.substr(pos));
}

}  // namespace horalink::platform
