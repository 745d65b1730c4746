// Text files as lists of lines: ANSI code page bytes on disk, UTF-8 lines inside.
#include "platform/text_file.h"

#include "platform/ansi_code_page.h"

namespace horalink::platform {

std::vector<std::string> SplitTextLines(std::string_view text) {
  text = text.substr(0, text.find('\0'));
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    const size_t end = text.find_first_of("\r\n", start);
    if (end == std::string_view::npos) {
      lines.emplace_back(text.substr(start));
      break;
    }
    lines.emplace_back(text.substr(start, end - start));
    start = end + 1;
    if (text[end] == '\r' && start < text.size() && text[start] == '\n') ++start;
  }
  return lines;
}

std::vector<std::string> LoadTextLines(IFileSystem& files, const std::string& path) {
  std::vector<std::string> lines = SplitTextLines(files.ReadFileBytes(path));
  for (std::string& line : lines) line = AnsiToUtf8(line);
  return lines;
}

void SaveTextLines(IFileSystem& files, const std::string& path, const std::vector<std::string>& lines) {
  std::string bytes;
  for (const std::string& line : lines) {
    bytes += Utf8ToAnsi(line);
    bytes += "\r\n";
  }
  files.WriteFileBytes(path, bytes);
}

void CreateEmptyFile(IFileSystem& files, const std::string& path) { files.WriteFileBytes(path, {}); }

}  // namespace horalink::platform
