// Fuzzes the result log Log.txt, which other programs and the user may
// write: any content is read, one line appended under a cap taken from the
// input, and the log loaded as the viewer loads it. No input may crash or
// hang; the append keeps the newest lines that leave the log at its cap
// with the new one, adds the new one last, and writes every line with CR LF
// and no other line break.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "agent/result_log.h"
#include "platform/ansi_code_page.h"
#include "platform/text_lines.h"
#include "support/fake_file_system.h"

namespace {

using namespace horalink;

constexpr const char* kPath = "C:\\Horalink\\Log.txt";
const std::string kNewLine = "09.12.2025  12:00:00  Время не синхронизировано";

void Check(bool condition) {
  if (!condition) std::abort();
}

// The lines of the log's bytes as a reader sees them: a NUL ends the text.
std::vector<std::string> LogLines(const std::string& bytes) {
  return platform::SplitLines(std::string_view(bytes).substr(0, bytes.find('\0')));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  // The first two bytes make a cap from -128 to 32767; the rest is the file.
  const int32_t cap = static_cast<int16_t>(data[0] | (data[1] << 8)) / 2;
  const std::string old_bytes(reinterpret_cast<const char*>(data) + 2, size - 2);

  testing::FakeFileSystem files;
  files.Files[kPath] = old_bytes;
  agent::AppendResultLogLine(files, kPath, kNewLine, cap);
  const std::string& written = files.Files[kPath];

  const std::vector<std::string> before = LogLines(old_bytes);
  const std::vector<std::string> after = LogLines(written);
  // The newest cap - 1 old lines stay (none for a cap below 1), however
  // far over the cap the log was.
  const size_t keep = std::min<size_t>(before.size(), cap > 1 ? static_cast<size_t>(cap - 1) : 0);
  Check(after.size() == keep + 1);
  Check(std::equal(before.end() - static_cast<std::ptrdiff_t>(keep), before.end(), after.begin()));
  Check(after.back() == platform::Utf8ToAnsi(kNewLine));

  // Every line break is a CR LF at the end of a line.
  size_t breaks = 0;
  for (size_t i = 0; i < written.size(); ++i) {
    if (written[i] == '\r') {
      Check(i + 1 < written.size() && written[i + 1] == '\n');
      ++breaks;
      ++i;
    } else {
      Check(written[i] != '\n');
    }
  }
  Check(breaks == after.size());
  Check(written.size() >= 2 && written.compare(written.size() - 2, 2, "\r\n") == 0);

  // The viewer's load gives the same lines, and nothing stays held.
  Check(agent::LoadResultLog(files, kPath).size() == after.size());
  Check(files.Held.empty());
  return 0;
}
