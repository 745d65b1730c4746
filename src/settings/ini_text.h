// The INI layout of a settings file's bytes: finding a key's value and
// setting it while every other line stays byte for byte.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace horalink::settings {

// How the lines of an INI text are read, as the Windows profile functions read them:
// - lines end at CR LF, a lone CR or a lone LF; a NUL ends the name or value
//   it is in, as in a C string, but not the line;
// - a line whose first non-blank character is "[" and which has a "]" later is
//   a section header; its name is the text up to the last "]", blanks trimmed;
// - a line whose first non-blank character is ";" is a comment;
// - any other line with "=" holds a key: the name before the first "=" and the
//   value after it, blanks (space, tab, vertical tab, form feed) trimmed from
//   both, and one pair of enclosing double or single quotes dropped from the value;
// - section and key names match without regard to the case of ASCII letters;
//   the first section of a name and the first key of a name in it count;
// - lines before the first section header belong to no section.
// A file that starts with the UTF-8 byte-order mark holds UTF-8 text.
class TIniText {
 public:
  // Reads the layout of bytes, which must outlive this object.
  explicit TIniText(std::string_view bytes);

  // Whether the text starts with the UTF-8 byte-order mark.
  bool IsUtf8() const { return is_utf8_; }

  // The value of the key in the section, as stored; nothing when either is missing.
  std::optional<std::string_view> Find(std::string_view section, std::string_view key) const;

  // The whole file with the key set to value: the key's line is rewritten as
  // "key=value" CR LF; a new key goes after the last non-blank line of its
  // section; a new section goes at the end of the text. Every other line is
  // kept byte for byte. The value must hold no CR, LF or NUL.
  std::string WithValue(std::string_view section, std::string_view key, std::string_view value) const;

 private:
  enum class LineKind { Section, Key, Comment, Other };

  struct Line {
    size_t Begin = 0;  // offset of the line's first byte
    size_t End = 0;    // offset just past its content
    size_t Next = 0;   // offset just past its line end
    LineKind Kind = LineKind::Other;
    bool Blank = false;
    std::string_view Name;
    std::string_view Value;
  };

  // Index of the first header of the section, or lines_.size().
  size_t FindSection(std::string_view section) const;
  // Index one past the last line of the section whose header is at header.
  size_t SectionEnd(size_t header) const;

  std::string_view bytes_;
  bool is_utf8_ = false;
  size_t text_begin_ = 0;  // past the byte-order mark
  std::vector<Line> lines_;
};

}  // namespace horalink::settings
