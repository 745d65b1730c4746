// Reading and writing UTF-8 text one code point at a time.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace horalink::platform {

// Appends one code point (at most U+10FFFF) to UTF-8 text.
void AppendUtf8(std::string& text, char32_t code_point);

// The code point whose well-formed UTF-8 starts at pos in text, moving pos
// past it; nothing, with pos where it was, for bytes that are not one
// (a stray or missing continuation byte, an overlong form, a surrogate,
// beyond U+10FFFF, or cut off by the end of the text).
std::optional<char32_t> ReadUtf8(std::string_view text, size_t& pos);

}  // namespace horalink::platform
