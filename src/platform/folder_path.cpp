// Comparing Windows folder paths as the system compares file names.
#include "platform/folder_path.h"

#include <cstddef>
#include <optional>

#include "platform/utf8.h"

namespace horalink::platform {
namespace {

// In a block of pairs (upper case at even code points from first on, lower
// case right after), the upper case of code_point.
char32_t EvenUpperPair(char32_t code_point) { return (code_point % 2 == 1) ? code_point - 1 : code_point; }
// In a block whose pairs start at odd code points (upper odd, lower even).
char32_t OddUpperPair(char32_t code_point) { return (code_point % 2 == 0) ? code_point - 1 : code_point; }

// The next code point of text from pos, moving pos past it; a byte that does
// not start well-formed UTF-8 stands for itself, marked above U+10FFFF so it
// never equals a decoded code point.
char32_t NextCodePoint(std::string_view text, size_t& pos) {
  constexpr char32_t kRawByte = 0x110000;
  if (const std::optional<char32_t> code_point = ReadUtf8(text, pos)) return *code_point;
  return kRawByte + static_cast<unsigned char>(text[pos++]);
}

// The text without its trailing separators.
std::string_view WithoutTrailingSeparators(std::string_view path) {
  while (!path.empty() && (path.back() == '\\' || path.back() == '/')) path.remove_suffix(1);
  return path;
}

}  // namespace

char32_t UpcaseForFileName(char32_t c) {
  if (c >= U'a' && c <= U'z') return c - 0x20;
  if (c < 0x80) return c;
  // Latin-1: à..þ but ÷; ÿ to Ÿ.
  if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return c - 0x20;
  if (c == 0xFF) return 0x178;
  // Latin Extended-A.
  if ((c >= 0x100 && c <= 0x12F) || (c >= 0x132 && c <= 0x137) || (c >= 0x14A && c <= 0x177)) {
    return EvenUpperPair(c);
  }
  if ((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E)) return OddUpperPair(c);
  // Greek.
  if (c >= 0x3B1 && c <= 0x3CB && c != 0x3C2) return c - 0x20;
  if (c == 0x3C2) return 0x3A3;  // final sigma
  if (c == 0x3AC) return 0x386;
  if (c >= 0x3AD && c <= 0x3AF) return c - 0x25;
  if (c == 0x3CC) return 0x38C;
  if (c == 0x3CD || c == 0x3CE) return c - 0x3F;
  // Cyrillic.
  if (c >= 0x430 && c <= 0x44F) return c - 0x20;
  if (c >= 0x450 && c <= 0x45F) return c - 0x50;
  if ((c >= 0x460 && c <= 0x481) || (c >= 0x48A && c <= 0x4BF) || (c >= 0x4D0 && c <= 0x52F)) {
    return EvenUpperPair(c);
  }
  if (c >= 0x4C1 && c <= 0x4CE) return OddUpperPair(c);
  if (c == 0x4CF) return 0x4C0;
  // Fullwidth Latin.
  if (c >= 0xFF41 && c <= 0xFF5A) return c - 0x20;
  return c;
}

bool SameFolderPath(std::string_view a, std::string_view b) {
  a = WithoutTrailingSeparators(a);
  b = WithoutTrailingSeparators(b);
  size_t i = 0;
  size_t j = 0;
  while (i < a.size() && j < b.size()) {
    char32_t x = NextCodePoint(a, i);
    char32_t y = NextCodePoint(b, j);
    if (x == U'/') x = U'\\';
    if (y == U'/') y = U'\\';
    if (UpcaseForFileName(x) != UpcaseForFileName(y)) return false;
  }
  return i == a.size() && j == b.size();
}

}  // namespace horalink::platform
