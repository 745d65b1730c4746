// UTF-8 and UTF-16 conversions at the Win32 API boundary.
#pragma once

#include <string>

namespace horalink::platform::win32 {

std::wstring Utf8ToWide(const std::string& text);
std::string WideToUtf8(const std::wstring& text);

// The system's text for a Win32 error code, trailing blanks and full stops removed.
std::string Win32ErrorText(unsigned long code);

}  // namespace horalink::platform::win32
