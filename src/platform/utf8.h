// Writing UTF-8 text one code point at a time.
#pragma once

#include <string>

namespace horalink::platform {

// Appends one code point (at most U+10FFFF) to UTF-8 text.
void AppendUtf8(std::string& text, char32_t code_point);

}  // namespace horalink::platform
