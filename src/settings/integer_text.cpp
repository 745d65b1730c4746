// Conversion of a text to a signed 32-bit integer, decimal or hexadecimal.
#include "settings/integer_text.h"

#include <string>

namespace horalink::settings {
namespace {

int HexDigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The 32-bit pattern of hexadecimal digits up to the end of text.
std::optional<uint32_t> ParseHexDigits(std::string_view digits) {
  if (digits.empty()) return std::nullopt;
  uint32_t value = 0;
  int significant = 0;
  for (const char c : digits) {
    const int digit = HexDigitValue(c);
    if (digit < 0) return std::nullopt;
    if (significant == 0 && digit == 0) continue;  // leading zeros do not count
    if (++significant > 8) return std::nullopt;
    value = (value << 4) | static_cast<uint32_t>(digit);
  }
  return value;
}

// The magnitude of decimal digits up to the end of text, if it is at most limit.
std::optional<uint32_t> ParseDecimalDigits(std::string_view digits, uint32_t limit) {
  if (digits.empty()) return std::nullopt;
  uint64_t value = 0;
  for (const char c : digits) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + static_cast<uint64_t>(c - '0');
    if (value > limit) return std::nullopt;
  }
  return static_cast<uint32_t>(value);
}

}  // namespace

std::optional<int32_t> TryTextToInteger(std::string_view original) {
  std::string text(original);
  // A leading "0x" of a text of three or more characters stands for "$".
  if (text.size() >= 3 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) text.replace(0, 2, "$");
  std::string_view rest(text);
  while (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
  bool negative = false;
  if (!rest.empty() && (rest.front() == '+' || rest.front() == '-')) {
    negative = rest.front() == '-';
    rest.remove_prefix(1);
  }
  if (rest.empty()) return std::nullopt;

  size_t hex_prefix = 0;
  if (rest.front() == '$' || rest.front() == 'x' || rest.front() == 'X') {
    hex_prefix = 1;
  } else if (rest.size() >= 2 && rest[0] == '0' && (rest[1] == 'x' || rest[1] == 'X')) {
    hex_prefix = 2;
  }
  if (hex_prefix != 0) {
    const std::optional<uint32_t> pattern = ParseHexDigits(rest.substr(hex_prefix));
    if (!pattern) return std::nullopt;
    // Two's complement: the pattern taken as signed, negated by the minus sign.
    return static_cast<int32_t>(negative ? 0u - *pattern : *pattern);
  }
  const std::optional<uint32_t> magnitude = ParseDecimalDigits(rest, negative ? 0x80000000u : 0x7FFFFFFFu);
  if (!magnitude) return std::nullopt;
  return static_cast<int32_t>(negative ? 0u - *magnitude : *magnitude);
}

int32_t TextToIntegerOr(std::string_view text, int32_t default_value) {
  return TryTextToInteger(text).value_or(default_value);
}

int32_t TextToInteger(std::string_view text) {
  const std::optional<int32_t> value = TryTextToInteger(text);
  if (!value) throw EConvertError("'" + std::string(text) + "' is not a valid integer value");
  return *value;
}

}  // namespace horalink::settings
