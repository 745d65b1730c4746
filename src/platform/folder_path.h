// Comparing Windows folder paths as the system compares file names.
#pragma once

#include <string_view>

namespace horalink::platform {

// A code point in upper case as Windows compares file names (its upcase
// table): ASCII, Latin-1, Latin Extended-A, Greek, Cyrillic and the
// fullwidth Latin letters; any other code point as it is.
char32_t UpcaseForFileName(char32_t code_point);

// Whether two folder paths (UTF-8) name the same folder by their text: equal
// but for the case of letters (UpcaseForFileName) and trailing backslashes
// or slashes. Bytes that are not UTF-8 compare as they are. Links, short
// names and "." or ".." parts are not resolved.
bool SameFolderPath(std::string_view a, std::string_view b);

}  // namespace horalink::platform
