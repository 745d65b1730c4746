// UTF-8 to ANSI code page and back: the Windows-1251 bytes of the Russian texts,
// natively by the fixed table and under Wine by the system's code page.
#include <gtest/gtest.h>

#include "platform/ansi_code_page.h"

namespace horalink::platform {
namespace {

TEST(AnsiCodePageTest, CyrillicAndPunctuationHaveTheirWindows1251Bytes) {
  struct Case {
    const char* utf8;
    const char* ansi;
  };
  const Case cases[] = {
      {"Синхронизация", "\xD1\xE8\xED\xF5\xF0\xEE\xED\xE8\xE7\xE0\xF6\xE8\xFF"},
      {"АЯаяЁё", "\xC0\xDF\xE0\xFF\xA8\xB8"},
      {"Ђ€№«»—“”", "\x80\x88\xB9\xAB\xBB\x97\x93\x94"},
      {"ЎўІіЇїҐґ", "\xA1\xA2\xB2\xB3\xAF\xBF\xA5\xB4"},
      {"Log.txt 127.0.0.1", "Log.txt 127.0.0.1"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Utf8ToAnsi(c.utf8), c.ansi) << c.utf8;
    EXPECT_EQ(AnsiToUtf8(c.ansi), c.utf8) << c.utf8;
  }
}

TEST(AnsiCodePageTest, EveryByteSurvivesTheRoundTrip) {
  for (int byte = 1; byte < 256; ++byte) {
    const std::string ansi(1, static_cast<char>(byte));
    const std::string utf8 = AnsiToUtf8(ansi);
    EXPECT_FALSE(utf8.empty()) << byte;
    EXPECT_EQ(Utf8ToAnsi(utf8), ansi) << "byte " << byte;
  }
}

TEST(AnsiCodePageTest, NulBytesPassThrough) {
  const std::string text("a\0\xC0", 3);
  EXPECT_EQ(AnsiToUtf8(text), std::string("a\0А", 4));
  EXPECT_EQ(Utf8ToAnsi(std::string("a\0А", 4)), text);
}

TEST(AnsiCodePageTest, WhatTheCodePageCannotHoldBecomesAQuestionMark) {
  struct Case {
    const char* utf8;
    const char* ansi;
  };
  const Case cases[] = {
      {"caf\xC3\xA9", "caf?"},              // é has no place in 1251, and no look-alike is used
      {"\xE6\x97\xA5\xE6\x9C\xAC", "??"},   // two CJK characters
      {"x\xE2\x82\xACy", "x\x88y"},         // the euro sign has one
      {"\xF0\x9F\x98\x80!", "?" "?!"},           // beyond U+FFFF: one for each UTF-16 unit
      {"a\xFF" "b", "a?b"},                 // a byte that cannot start UTF-8
      {"a\xD0", "a?"},                      // a sequence cut off at the end
  };
  for (const Case& c : cases) EXPECT_EQ(Utf8ToAnsi(c.utf8), c.ansi) << c.utf8;
}

}  // namespace
}  // namespace horalink::platform
