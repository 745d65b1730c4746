// UTF-8 and UTF-16 conversions at the Win32 API boundary.
#include "platform/win32/text_win32.h"

#include <windows.h>

#include "platform/exception.h"

namespace horalink::platform::win32 {

// Converts text where it crosses into or out of Win32, and turns error codes into readable text.
// Both conversions call the API twice, first for the length and then to fill a string of that
// size. The input length is explicit, so no terminator is counted: the two bytes of "é" give one
// UTF-16 unit. Empty text returns early because the API rejects a length of 0.
std::wstring Utf8ToWide(std::string_view text) {
  if (text.empty()) return {};
  const int n = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring wide(static_cast<size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), n);
  return wide;
}

std::string WideToUtf8(const std::wstring& text) {
  if (text.empty()) return {};
  const int n = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
  std::string utf8(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), utf8.data(), n, nullptr, nullptr);
  return utf8;
}

std::string Win32ErrorText(unsigned long code) {
  wchar_t* buffer = nullptr;
  // The system allocates the buffer, so the text is copied before LocalFree releases it.
  // IGNORE_INSERTS leaves marks such as %1 in place, as no arguments are supplied for them.
  const DWORD n = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                                 nullptr, code, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
  std::string text;
  if (n != 0 && buffer != nullptr) text = WideToUtf8(std::wstring(buffer, n));
  if (buffer != nullptr) LocalFree(buffer);
  text = TrimSystemMessage(text);
  // A code without a system message still gets a text, for example "System error 12345".
  if (text.empty()) text = "System error " + std::to_string(code);
  return text;
}

}  // namespace horalink::platform::win32
