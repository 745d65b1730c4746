// Splitting text into lines: every kind of line end, where each line lies,
// and writing UTF-8 one code point at a time.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/text_lines.h"
#include "platform/utf8.h"

namespace horalink::platform {
namespace {

using Lines = std::vector<std::string>;

TEST(SplitLinesTest, EveryKindOfLineEndEndsALine) {
  struct Case {
    std::string text;
    Lines lines;
  };
  const Case cases[] = {
      {"", {}},
      {"one", {"one"}},
      {"one\r\ntwo\r\n", {"one", "two"}},
      {"one\ntwo", {"one", "two"}},
      {"one\rtwo\r", {"one", "two"}},
      {"a\nb\rc", {"a", "b", "c"}},
      {"a\r\rb", {"a", "", "b"}},
      {"a\n\r\nb", {"a", "", "b"}},
      {"a\r\n\r\n", {"a", ""}},
      {"\r\n", {""}},
      {"a\n\r", {"a", ""}},  // LF then a lone CR: two line ends
      {"\n\r\n\r", {"", "", ""}},
      {std::string("a\0b\r\n\0", 6), {std::string("a\0b", 3), std::string("\0", 1)}},  // NUL is text here
  };
  for (const Case& c : cases) EXPECT_EQ(SplitLines(c.text), c.lines) << "text: " << c.text;
}

// The spans tell content from line end, so an editor can keep a line's own end.
TEST(SplitLinesTest, LineAtTellsContentFromLineEnd) {
  struct Case {
    std::string text;
    size_t begin;
    size_t end;
    size_t next;
  };
  const Case cases[] = {
      {"key=1\r\nx", 0, 5, 7},
      {"key=1\rx", 0, 5, 6},
      {"key=1\nx", 0, 5, 6},
      {"key=1", 0, 5, 5},      // no line end at the end of the text
      {"a\r\nkey=1\r", 3, 8, 9},
      {"a\r\n\r\n", 3, 3, 5},  // an empty line
  };
  for (const Case& c : cases) {
    const TTextLine line = LineAt(c.text, c.begin);
    EXPECT_EQ(line.Begin, c.begin) << c.text;
    EXPECT_EQ(line.End, c.end) << c.text;
    EXPECT_EQ(line.Next, c.next) << c.text;
  }
}

TEST(AppendUtf8Test, EachCodePointTakesItsShortestForm) {
  struct Case {
    char32_t code_point;
    std::string bytes;
  };
  const Case cases[] = {
      {U'A', "A"},           {0x7F, "\x7F"},         {0x80, "\xC2\x80"},         {U'Я', "\xD0\xAF"},
      {0x7FF, "\xDF\xBF"},   {0x800, "\xE0\xA0\x80"}, {U'€', "\xE2\x82\xAC"},     {0xFFFF, "\xEF\xBF\xBF"},
      {0x10000, "\xF0\x90\x80\x80"}, {0x10FFFF, "\xF4\x8F\xBF\xBF"},
  };
  for (const Case& c : cases) {
    std::string text = "Пор";
    AppendUtf8(text, c.code_point);
    EXPECT_EQ(text, "Пор" + c.bytes) << std::hex << static_cast<unsigned>(c.code_point);
  }
}

}  // namespace
}  // namespace horalink::platform
