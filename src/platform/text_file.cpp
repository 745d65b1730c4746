// Text files as lists of lines: ANSI code page bytes on disk, UTF-8 lines inside.
#include "platform/text_file.h"

#include "platform/ansi_code_page.h"
#include "platform/text_lines.h"

namespace horalink::platform {

// Moves whole text files between disk and memory as lists of lines, converting the encoding line
// by line and leaving disk access and its errors to the IFileSystem passed in. What SaveTextLines
// writes, LoadTextLines splits again at the same line ends.
std::vector<std::string> LoadTextLines(IFileSystem& files, const std::string& path, uint64_t max_bytes) {
  const std::string bytes = files.ReadFileBytes(path, max_bytes);
  // Without a NUL, find gives npos and substr keeps the whole text.
  std::vector<std::string> lines = SplitLines(std::string_view(bytes).substr(0, bytes.find('\0')));
  for (std::string& line : lines) line = AnsiToUtf8(line);
  return lines;
}

void SaveTextLines(IFileSystem& files, const std::string& path, const std::vector<std::string>& lines) {
  std::string bytes;
  // The last line gets its CR LF too, so a trailing empty line survives a reload; an empty list
  // writes an empty file.
  for (const std::string& line : lines) {
    bytes += Utf8ToAnsi(line);
    bytes += "\r\n";
  }
  files.WriteFileBytes(path, bytes);
}

void CreateEmptyFile(IFileSystem& files, const std::string& path) { files.WriteFileBytes(path, {}); }

}  // namespace horalink::platform
