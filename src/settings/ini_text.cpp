// The INI layout of a settings file's bytes.
#include "settings/ini_text.h"

#include "platform/text_lines.h"

namespace horalink::settings {
namespace {

constexpr std::string_view kUtf8ByteOrderMark = "\xEF\xBB\xBF";
constexpr std::string_view kBlanks = " \t\v\f";

std::string_view Trim(std::string_view text) {
  const size_t first = text.find_first_not_of(kBlanks);
  // Text of blanks alone must return here, since substr raises out_of_range for a start of npos.
  if (first == std::string_view::npos) return {};
  const size_t last = text.find_last_not_of(kBlanks);
  return text.substr(first, last - first + 1);
}

// Bytes outside A to Z pass unchanged, so names compare the same way whether the file holds ANSI
// or UTF-8, whatever the locale.
char AsciiLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
  }
  return true;
}

// A name as the profile functions see it: up to any NUL, as a C string.
std::string_view UpToNul(std::string_view text) { return text.substr(0, text.find('\0')); }

std::string_view DropEnclosingQuotes(std::string_view value) {
  // The size test keeps a lone quote, which is both first and last character, from counting as a
  // pair. Mixed quotes such as "a' stay as they are.
  if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front()) {
    return value.substr(1, value.size() - 2);
  }
  return value;
}

}  // namespace

// One pass sorts the lines into lines_ in file order, which the searches rely on for "first" and
// for where a section ends. Names and values are views into bytes, not copies.
TIniText::TIniText(std::string_view bytes) : bytes_(bytes) {
  is_utf8_ = bytes.substr(0, kUtf8ByteOrderMark.size()) == kUtf8ByteOrderMark;
  text_begin_ = is_utf8_ ? kUtf8ByteOrderMark.size() : 0;

  size_t pos = text_begin_;
  while (pos < bytes.size()) {
    Line line;
    const platform::TTextLine span = platform::LineAt(bytes, pos);
    line.Begin = span.Begin;
    line.End = span.End;
    line.Next = span.Next;

    const std::string_view content = bytes.substr(line.Begin, line.End - line.Begin);
    const std::string_view trimmed = Trim(content);
    // The last bracket counts: "[a]b]" names the section "a]b", and text after it is ignored. A
    // line "[x=1" has none, so it falls through and becomes a key named "[x".
    const size_t closing = trimmed.rfind(']');
    line.Blank = trimmed.empty();
    if (!trimmed.empty() && trimmed.front() == '[' && closing != std::string_view::npos && closing > 0) {
      line.Kind = LineKind::Section;
      line.Name = UpToNul(Trim(trimmed.substr(1, closing - 1)));
    } else if (!trimmed.empty() && trimmed.front() == ';') {
      line.Kind = LineKind::Comment;
    } else if (const size_t equals = content.find('='); equals != std::string_view::npos) {
      line.Kind = LineKind::Key;
      line.Name = UpToNul(Trim(content.substr(0, equals)));
      // Only the first "=" splits, so "a=b=c" gives "b=c". Trimming comes before the quotes are
      // dropped, so blanks inside the quotes survive.
      line.Value = DropEnclosingQuotes(Trim(content.substr(equals + 1)));
    }
    lines_.push_back(line);
    pos = line.Next;
  }
}

size_t TIniText::FindSection(std::string_view section) const {
  for (size_t i = 0; i < lines_.size(); ++i) {
    if (lines_[i].Kind == LineKind::Section && SameName(lines_[i].Name, section)) return i;
  }
  // The line count stands for "not found"; callers must test for it before using the index or
  // calling SectionEnd.
  return lines_.size();
}

// Any header ends the section, even one repeating its name, so keys under a second header of that
// name are not reached.
size_t TIniText::SectionEnd(size_t header) const {
  size_t end = header + 1;
  while (end < lines_.size() && lines_[end].Kind != LineKind::Section) ++end;
  return end;
}

std::optional<std::string_view> TIniText::Find(std::string_view section, std::string_view key) const {
  const size_t header = FindSection(section);
  if (header == lines_.size()) return std::nullopt;
  const size_t end = SectionEnd(header);
  for (size_t i = header + 1; i < end; ++i) {
    if (lines_[i].Kind == LineKind::Key && SameName(lines_[i].Name, key)) {
      // The cut at a NUL waits until here, after the constructor has dropped the quotes around the
      // whole value.
      return UpToNul(lines_[i].Value);
    }
  }
  return std::nullopt;
}

// The result is spliced from slices of bytes_ around the new line, so a byte-order mark and the
// other lines' own line ends are carried over. The names and value must already be in the file's
// encoding.
std::string TIniText::WithValue(std::string_view section, std::string_view key, std::string_view value) const {
  const std::string key_line = std::string(key) + "=" + std::string(value) + "\r\n";
  std::string result;
  result.reserve(bytes_.size() + key_line.size() + section.size() + 4);

  const size_t header = FindSection(section);
  if (header == lines_.size()) {
    // A new section at the end of the text, after a line end of its own.
    result.append(bytes_);
    // An empty text, or one with only the byte-order mark, has no line to end. Otherwise "A=1"
    // without a line end becomes "A=1", CR LF, then the header.
    if (bytes_.size() > text_begin_ && bytes_.back() != '\r' && bytes_.back() != '\n') result += "\r\n";
    result += '[';
    result.append(section);
    result += "]\r\n";
    result += key_line;
    return result;
  }

  const size_t end = SectionEnd(header);
  for (size_t i = header + 1; i < end; ++i) {
    if (lines_[i].Kind == LineKind::Key && SameName(lines_[i].Name, key)) {
      result.append(bytes_.substr(0, lines_[i].Begin));
      result += key_line;
      result.append(bytes_.substr(lines_[i].Next));
      return result;
    }
  }

  // A new key after the section's last line that is not blank.
  size_t last = end - 1;
  while (last > header && lines_[last].Blank) --last;
  // The walk back stops at the header, so a section without keys gets its first one right below
  // it. Blank lines before the next section stay there, after the new key.
  const Line& before = lines_[last];
  result.append(bytes_.substr(0, before.Next));
  if (before.Next == before.End) result += "\r\n";  // the line had no line end
  result += key_line;
  result.append(bytes_.substr(before.Next));
  return result;
}

}  // namespace horalink::settings
