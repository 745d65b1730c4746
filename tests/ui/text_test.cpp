// UTF-8 helpers: code points, access keys and case folding.
#include <gtest/gtest.h>

#include <string>

#include "ui/text.h"

namespace horalink::testing {
namespace {

// Checks the text helpers with mixed Latin and Cyrillic input, where one character may take two
// bytes. In captions, a doubled ampersand gives no key, but the search goes on after it.
TEST(AccessKey, TheCharacterAfterASingleAmpersand) {
  struct TCase {
    std::string Caption;
    char32_t Key;
  };
  const TCase cases[] = {
      {"&Синхронизировать сейчас", U'С'},
      {"Сохранить и з&акрыть", U'а'},
      {"В&ыход", U'ы'},
      {"Tom && Jerry", 0},
      {"Tom && &Jerry", U'J'},
      {"No key", 0},
      {"Trailing &", 0},
  };
  for (const TCase& c : cases) {
    EXPECT_EQ(ui::AccessKeyOf(c.Caption), c.Key) << c.Caption;
  }
}

TEST(FoldCase, LatinAndCyrillicCapitalsFoldToSmall) {
  EXPECT_EQ(ui::FoldCase(U'A'), U'a');
  EXPECT_EQ(ui::FoldCase(U'Я'), U'я');
  EXPECT_EQ(ui::FoldCase(U'А'), U'а');
  // Ё lies outside the А to Я code range, so one fixed offset would not fold it.
  EXPECT_EQ(ui::FoldCase(U'Ё'), U'ё');
  EXPECT_EQ(ui::FoldCase(U'ж'), U'ж');
  EXPECT_EQ(ui::FoldCase(U'1'), U'1');
}

TEST(Utf8, CharactersAreCountedAndRemovedWhole) {
  std::string text = "Порт1";
  EXPECT_EQ(ui::CharacterCount(text), 5u);
  ui::RemoveLastCharacter(text);
  ui::RemoveLastCharacter(text);
  EXPECT_EQ(text, "Пор");
  // An invalid byte becomes U+FFFD and decoding goes on; the literal is split so that "a" is not
  // read as a hex digit.
  EXPECT_EQ(ui::DecodeUtf8("\xFF" "a"), (std::u32string{0xFFFD, U'a'}));
}

}  // namespace
}  // namespace horalink::testing
