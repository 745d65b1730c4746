// The result log Log.txt.
#include "agent/result_log.h"

#include "platform/ansi_code_page.h"
#include "platform/text_file.h"

namespace horalink::agent {

std::string AppendedLogText(std::string_view old_bytes, std::string_view new_line, int32_t cap) {
  std::vector<std::string> lines = platform::SplitTextLines(old_bytes);
  if (static_cast<int64_t>(lines.size()) >= cap && !lines.empty()) lines.erase(lines.begin());
  std::string bytes;
  bytes.reserve(old_bytes.size() + new_line.size() + 2);
  for (const std::string& line : lines) {
    bytes += line;
    bytes += "\r\n";
  }
  bytes += new_line;
  bytes += "\r\n";
  return bytes;
}

void AppendResultLogLine(platform::IFileSystem& files, const std::string& path, std::string_view line,
                         int32_t cap) {
  const auto log = files.OpenExclusive(path);
  log->Replace(AppendedLogText(log->ReadAll(), platform::Utf8ToAnsi(line), cap));
}

std::vector<std::string> LoadResultLog(platform::IFileSystem& files, const std::string& path) {
  const auto log = files.OpenExclusive(path);
  if (!files.FileExists(path)) log->Replace({});
  std::vector<std::string> lines = platform::SplitTextLines(log->ReadAll());
  for (std::string& line : lines) line = platform::AnsiToUtf8(line);
  return lines;
}

void ClearResultLog(platform::IFileSystem& files, const std::string& path) { files.OpenExclusive(path)->Replace({}); }

}  // namespace horalink::agent
