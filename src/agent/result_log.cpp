// The result log Log.txt.
#include "agent/result_log.h"

#include <algorithm>
#include <cstring>

#include "platform/ansi_code_page.h"
#include "platform/text_file.h"
#include "platform/text_lines.h"

namespace horalink::agent {
namespace {

// Calls line(text) for each line of the text up to its first NUL, without
// copying: a log of the largest cap is some 100 000 lines.
template <class LineFunction>
void ForEachLine(std::string_view text, LineFunction line) {
  text = text.substr(0, text.find('\0'));
  for (size_t begin = 0; begin < text.size();) {
    const platform::TTextLine found = platform::LineAt(text, begin);
    line(text.substr(found.Begin, found.End - found.Begin));
    begin = found.Next;
  }
}

// The number of lines of a text already in the form the log is written in
// (no NUL, every CR and LF paired as CR LF, one at the end), or -1 for any
// other text. Most logs are in that form, and are appended to by copying.
int64_t LinesInWrittenForm(std::string_view text) {
  if (text.empty()) return 0;
  if (text.size() < 2 || text.substr(text.size() - 2) != "\r\n" || text.find('\0') != std::string_view::npos) {
    return -1;
  }
  int64_t line_ends = 0;
  const char* const begin = text.data();
  const char* const end = begin + text.size();
  for (const char* at = begin; (at = static_cast<const char*>(std::memchr(at, '\n', end - at))) != nullptr; ++at) {
    if (at == begin || at[-1] != '\r') return -1;
    ++line_ends;
  }
  return std::count(begin, end, '\r') == line_ends ? line_ends : -1;
}

}  // namespace

std::string AppendedLogText(std::string_view old_bytes, std::string_view new_line, int32_t cap) {
  // The old lines kept: the newest cap - 1 of them, however many the log held.
  const int64_t keep = cap > 1 ? cap - 1 : 0;
  if (const int64_t lines = LinesInWrittenForm(old_bytes); lines >= 0) {
    std::string_view kept = old_bytes;
    // Cut after the line end that precedes the newest keep lines.
    for (int64_t dropped = 0; dropped < lines - keep; ++dropped) kept.remove_prefix(kept.find("\r\n") + 2);
    std::string bytes;
    bytes.reserve(kept.size() + new_line.size() + 2);
    bytes.append(kept).append(new_line).append("\r\n");
    return bytes;
  }
  int64_t count = 0;
  ForEachLine(old_bytes, [&](std::string_view) { ++count; });
  int64_t to_drop = count > keep ? count - keep : 0;
  std::string bytes;
  bytes.reserve(old_bytes.size() + static_cast<size_t>(count) + new_line.size() + 2);
  ForEachLine(old_bytes, [&](std::string_view line) {
    if (to_drop > 0) {
      --to_drop;
      return;
    }
    bytes += line;
    bytes += "\r\n";
  });
  bytes += new_line;
  bytes += "\r\n";
  return bytes;
}

void AppendResultLogLine(platform::IFileSystem& files, const std::string& path, std::string_view line,
                         int32_t cap) {
  const auto log = files.OpenExclusive(path);
  log->Replace(AppendedLogText(log->ReadAll(kMaxLogFileBytes), platform::Utf8ToAnsi(line), cap));
}

std::vector<std::string> LoadResultLog(platform::IFileSystem& files, const std::string& path) {
  // A log that exists is read as it stands (every change replaces it whole,
  // and a read waits for a rewrite in place), so a log in a folder the user
  // cannot write to can still be viewed; only the creation of a missing one
  // holds the file, lest it empty another's.
  if (!files.FileExists(path)) {
    const auto log = files.OpenExclusive(path);
    if (!files.FileExists(path)) log->Replace({});
  }
  return platform::LoadTextLines(files, path, kMaxLogFileBytes);
}

void ClearResultLog(platform::IFileSystem& files, const std::string& path) { files.OpenExclusive(path)->Replace({}); }

}  // namespace horalink::agent
