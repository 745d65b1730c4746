// Splitting text into lines at CR LF, a lone CR and a lone LF.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace horalink::platform {

// Where one line of a text lies: its content is [Begin, End); the line end
// after it, if any, is [End, Next), so Next is where the following line starts.
struct TTextLine {
  size_t Begin = 0;
  size_t End = 0;
  size_t Next = 0;
};

// The line that starts at begin (which must be inside text): it ends at the
// first CR LF, lone CR or lone LF, or at the end of the text.
TTextLine LineAt(std::string_view text, size_t begin);

// The lines of text, without their line ends. A line end at the very end of
// the text does not start another line; every other character, NUL included,
// belongs to a line.
std::vector<std::string> SplitLines(std::string_view text);

}  // namespace horalink::platform
