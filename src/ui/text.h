// UTF-8 helpers of the component layer: code points, access keys, case.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace horalink::ui {

// The code points of UTF-8 text; a malformed byte counts as U+FFFD.
std::u32string DecodeUtf8(std::string_view text);

// The number of characters (code points) in UTF-8 text.
size_t CharacterCount(std::string_view text);

// Removes the last character of UTF-8 text, if any.
void RemoveLastCharacter(std::string& text);

// The access key of a caption: the character after a single "&" ("&&"
// stands for an ampersand); 0 when there is none.
char32_t AccessKeyOf(std::string_view caption);

// Lower case of Latin and Cyrillic letters; other characters unchanged.
char32_t FoldCase(char32_t c);

}  // namespace horalink::ui
