// UTF-8 and UTF-16 conversions at the Win32 API boundary.
#pragma once

#include <string>
#include <string_view>

namespace horalink::platform::win32 {

// UTF-16 text of UTF-8 text; malformed UTF-8 becomes U+FFFD.
std::wstring Utf8ToWide(std::string_view text);
// UTF-8 text of UTF-16 text.
std::string WideToUtf8(const std::wstring& text);

// The system's text for a Win32 error code, trailing blanks and full stops removed.
std::string Win32ErrorText(unsigned long code);

}  // namespace horalink::platform::win32
