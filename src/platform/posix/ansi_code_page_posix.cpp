// ANSI code page conversions with a fixed Windows-1251 table, the code page of
// the Russian Windows systems the programs are made for.
#include <array>
#include <cstdint>

#include "platform/ansi_code_page.h"
#include "platform/utf8.h"

namespace horalink::platform {
namespace {

// Unicode code points of the bytes 0x80 to 0xFF; bytes below 0x80 are ASCII.
// 0x98 is unassigned in Windows-1251 and maps to the control U+0098, as
// Windows maps it.
constexpr std::array<uint16_t, 128> kUpperHalf = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021,  // 0x80
    0x20AC, 0x2030, 0x0409, 0x2039, 0x040A, 0x040C, 0x040B, 0x040F,  // 0x88
    0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 0x90
    0x0098, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F,  // 0x98
    0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7,  // 0xA0
    0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407,  // 0xA8
    0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7,  // 0xB0
    0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457,  // 0xB8
    0x0410, 0x0411, 0x0412, 0x0413, 0x0414, 0x0415, 0x0416, 0x0417,  // 0xC0
    0x0418, 0x0419, 0x041A, 0x041B, 0x041C, 0x041D, 0x041E, 0x041F,  // 0xC8
    0x0420, 0x0421, 0x0422, 0x0423, 0x0424, 0x0425, 0x0426, 0x0427,  // 0xD0
    0x0428, 0x0429, 0x042A, 0x042B, 0x042C, 0x042D, 0x042E, 0x042F,  // 0xD8
    0x0430, 0x0431, 0x0432, 0x0433, 0x0434, 0x0435, 0x0436, 0x0437,  // 0xE0
    0x0438, 0x0439, 0x043A, 0x043B, 0x043C, 0x043D, 0x043E, 0x043F,  // 0xE8
    0x0440, 0x0441, 0x0442, 0x0443, 0x0444, 0x0445, 0x0446, 0x0447,  // 0xF0
    0x0448, 0x0449, 0x044A, 0x044B, 0x044C, 0x044D, 0x044E, 0x044F,  // 0xF8
};

// The byte for a code point, or '?' when Windows-1251 has none.
char AnsiByteFor(uint32_t code_point) {
  if (code_point < 0x80) return static_cast<char>(code_point);
  for (size_t i = 0; i < kUpperHalf.size(); ++i) {
    if (kUpperHalf[i] == code_point) return static_cast<char>(0x80 + i);
  }
  return '?';
}

// Reads one UTF-8 sequence at text[pos]. Returns its code point and advances
// pos past it; a malformed sequence gives U+FFFD and advances past its longest
// well-formed start (at least one byte), as the Unicode standard recommends.
uint32_t DecodeUtf8(std::string_view text, size_t& pos) {
  const auto lead = static_cast<unsigned char>(text[pos++]);
  if (lead < 0x80) return lead;
  size_t continuation_count = 0;
  uint32_t code_point = 0;
  unsigned char low = 0x80;  // allowed range of the first continuation byte
  unsigned char high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    continuation_count = 1;
    code_point = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    continuation_count = 2;
    code_point = lead & 0x0F;
    if (lead == 0xE0) low = 0xA0;   // no overlong forms
    if (lead == 0xED) high = 0x9F;  // no surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    continuation_count = 3;
    code_point = lead & 0x07;
    if (lead == 0xF0) low = 0x90;   // no overlong forms
    if (lead == 0xF4) high = 0x8F;  // nothing above U+10FFFF
  } else {
    return 0xFFFD;
  }
  for (size_t i = 0; i < continuation_count; ++i) {
    if (pos >= text.size()) return 0xFFFD;
    const auto byte = static_cast<unsigned char>(text[pos]);
    if (byte < low || byte > high) return 0xFFFD;
    code_point = (code_point << 6) | (byte & 0x3F);
    ++pos;
    low = 0x80;
    high = 0xBF;
  }
  return code_point;
}

}  // namespace

std::string Utf8ToAnsi(std::string_view utf8) {
  std::string ansi;
  ansi.reserve(utf8.size());
  size_t pos = 0;
  while (pos < utf8.size()) {
    const uint32_t code_point = DecodeUtf8(utf8, pos);
    // Windows counts in UTF-16 units: a character beyond U+FFFF is two of them.
    if (code_point > 0xFFFF) ansi += '?';
    ansi += AnsiByteFor(code_point);
  }
  return ansi;
}

std::string AnsiToUtf8(std::string_view ansi) {
  std::string utf8;
  utf8.reserve(ansi.size() * 2);
  for (const char c : ansi) {
    const auto byte = static_cast<unsigned char>(c);
    AppendUtf8(utf8, byte < 0x80 ? byte : kUpperHalf[byte - 0x80]);
  }
  return utf8;
}

}  // namespace horalink::platform
