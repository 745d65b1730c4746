// UTF-8 helpers of the component layer.
#include "ui/text.h"

namespace horalink::ui {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

bool IsContinuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

}  // namespace

std::u32string DecodeUtf8(std::string_view text) {
  std::u32string result;
  size_t i = 0;
  while (i < text.size()) {
    const auto lead = static_cast<unsigned char>(text[i]);
    size_t length = 0;
    char32_t c = 0;
    if (lead < 0x80) {
      length = 1;
      c = lead;
    } else if ((lead & 0xE0) == 0xC0) {
      length = 2;
      c = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
      length = 3;
      c = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
      length = 4;
      c = lead & 0x07;
    }
    // A stray continuation byte matches no lead pattern and keeps length 0. The size test stops a
    // sequence cut off at the end from being read past the text.
    bool valid = length != 0 && i + length <= text.size();
    for (size_t k = 1; valid && k < length; ++k) {
      const auto byte = static_cast<unsigned char>(text[i + k]);
      valid = IsContinuation(byte);
      // Each continuation byte adds six bits: D0 90 starts with 0x10 and becomes 0x410.
      c = (c << 6) | (byte & 0x3F);
    }
    if (valid) {
      result.push_back(c);
      i += length;
    } else {
      result.push_back(kReplacement);
      // Only one byte is skipped, so a valid character right after a broken lead survives: E2 41
      // gives U+FFFD and then "A".
      i += 1;
    }
  }
  return result;
}

size_t CharacterCount(std::string_view text) { return DecodeUtf8(text).size(); }

void RemoveLastCharacter(std::string& text) {
  while (!text.empty()) {
    const auto byte = static_cast<unsigned char>(text.back());
    text.pop_back();
    // Bytes go from the end up to and including the lead byte, so D0 90 disappears whole.
    if (!IsContinuation(byte)) {
      break;
    }
  }
}

char32_t AccessKeyOf(std::string_view caption) {
  const std::u32string chars = DecodeUtf8(caption);
  // Written as i + 1 so that an empty caption does not underflow; a trailing "&" yields no key.
  for (size_t i = 0; i + 1 < chars.size(); ++i) {
    if (chars[i] != U'&') {
      continue;
    }
    if (chars[i + 1] == U'&') {
      ++i;  // "&&" is a literal ampersand
      continue;
    }
    // For "A&&B&C" the pair is skipped and the result is "C".
    return chars[i + 1];
  }
  return 0;
}

char32_t FoldCase(char32_t c) {
  if (c >= U'A' && c <= U'Z') {
    return c + 0x20;
  }
  if (c >= 0x0410 && c <= 0x042F) {  // А..Я
    return c + 0x20;
  }
  if (c >= 0x0400 && c <= 0x040F) {  // Ѐ..Џ, Ё among them
    return c + 0x50;
  }
  return c;
}

}  // namespace horalink::ui
