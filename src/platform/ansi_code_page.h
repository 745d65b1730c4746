// Conversion between the program's UTF-8 text and the bytes of the system's ANSI code page.
#pragma once

#include <string>
#include <string_view>

namespace horalink::platform {

// UTF-8 text as ANSI code page bytes. A character the code page cannot hold
// becomes "?" (no look-alike substitutes; "??" beyond U+FFFF, one for each
// UTF-16 unit as on Windows), and so does malformed UTF-8. NUL passes through.
std::string Utf8ToAnsi(std::string_view utf8);

// ANSI code page bytes as UTF-8 text; every byte maps to one character.
std::string AnsiToUtf8(std::string_view ansi);

}  // namespace horalink::platform
