// The conversion of a stored text to an integer, and its raising face.
#include <gtest/gtest.h>

#include "settings/integer_text.h"

namespace horalink::settings {
namespace {

// Each text goes through both the optional and the raising call, so the two must accept the same
// forms and agree on the number.
TEST(IntegerTextTest, ConvertsEveryAcceptedForm) {
  struct Case {
    const char* text;
    int32_t value;
  };
  // A leading zero stays decimal, so "010" is 10, not 8. Hex digits fill a 32-bit pattern that is
  // read as signed: "$FFFFFFFF" is -1, and a minus before it gives 1. Leading zeros don't count
  // towards overflow, as the 12 digits of "$000000000001" show.
  const Case cases[] = {
      {"1000", 1000},        {"+1000", 1000},       {"-5", -5},
      {"010", 10},           {"08", 8},             {"00", 0},
      {"0", 0},              {"   42", 42},         {"0x3E8", 1000},
      {"0X3e8", 1000},       {"$3E8", 1000},        {"x3E8", 1000},
      {"X3e8", 1000},        {"-$10", -16},         {"+0x10", 16},
      {" 0x10", 16},         {" -0x10", -16},       {"$FFFFFFFF", -1},
      {"$80000000", INT32_MIN}, {"-$80000000", INT32_MIN}, {"-$FFFFFFFF", 1},
      {"$000000000001", 1},  {"2147483647", INT32_MAX}, {"-2147483648", INT32_MIN},
      {"0000000000000000000123", 123},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TryTextToInteger(c.text), c.value) << "'" << c.text << "'";
    EXPECT_EQ(TextToInteger(c.text), c.value) << "'" << c.text << "'";
  }
}

TEST(IntegerTextTest, RejectsEverythingElse) {
  const char* const cases[] = {
      "",           " ",           "2147483648",  "-2147483649", "99999999999999999999",
      "$100000000", "$123456789",  "12x",         "1 2",         "123.0",
      "1000 ",      "+-5",         "--5",         "+",           "-",
      "$",          "0x",          "x",           "0x-5",        "$-5",
      "- 5",        "\t5",         "5\t",         "true",        "yes",
      "abc",        "$G",          "0xx1",        "1e3",         "\xD0\xB4\xD0\xB2\xD0\xB0",
  };
  for (const char* text : cases) {
    EXPECT_EQ(TryTextToInteger(text), std::nullopt) << "'" << text << "'";
    EXPECT_EQ(TextToIntegerOr(text, 77), 77) << "'" << text << "'";
  }
  // The explicit length keeps the NUL in the view. Passed as a plain literal, the text would end
  // at the NUL and be the valid "5".
  EXPECT_EQ(TryTextToInteger(std::string_view("5\0", 2)), std::nullopt);
}

TEST(IntegerTextTest, TheRaisingFaceNamesTheText) {
  try {
    TextToInteger("12x");
    // Without this line a call that returned normally would pass, since the message is checked
    // only in the handler.
    ADD_FAILURE() << "no error";
  } catch (const EConvertError& e) {
    EXPECT_EQ(e.Message(), "'12x' is not a valid integer value");
  }
  EXPECT_THROW(TextToInteger(""), EConvertError);
}

}  // namespace
}  // namespace horalink::settings
