// Splitting text into lines at CR LF, a lone CR and a lone LF.
#include "platform/text_lines.h"

namespace horalink::platform {

// Cuts text into lines by position: LineAt finds where one line ends and the next begins, and
// SplitLines follows Next from line to line, copying out the contents.
TTextLine LineAt(std::string_view text, size_t begin) {
  TTextLine line;
  line.Begin = begin;
  const size_t line_end = text.find_first_of("\r\n", begin);
  line.End = line_end == std::string_view::npos ? text.size() : line_end;
  line.Next = line.End;
  if (line.Next < text.size()) {
    // CR LF counts as one line end; taken singly it would add an empty line. "a\r\n\nb" gives "a",
    // "" and "b".
    const bool crlf = text[line.Next] == '\r' && line.Next + 1 < text.size() && text[line.Next + 1] == '\n';
    line.Next += crlf ? 2 : 1;
  }
  return line;
}

std::vector<std::string> SplitLines(std::string_view text) {
  std::vector<std::string> lines;
  // Next always lies beyond begin here, even for an empty line, so the loop ends.
  for (size_t begin = 0; begin < text.size();) {
    const TTextLine line = LineAt(text, begin);
    lines.emplace_back(text.substr(line.Begin, line.End - line.Begin));
    begin = line.Next;
  }
  return lines;
}

}  // namespace horalink::platform
