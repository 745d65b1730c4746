// ANSI code page conversions through the system's code page (CP_ACP).
#include "platform/ansi_code_page.h"

#include <windows.h>

#include "platform/win32/text_win32.h"

namespace horalink::platform {

std::string Utf8ToAnsi(std::string_view utf8) {
  if (utf8.empty()) return {};
  // Malformed UTF-8 becomes U+FFFD here, which the code page has no room for.
  const std::wstring wide = win32::Utf8ToWide(utf8);
  const int wide_length = static_cast<int>(wide.size());
  // No best-fit look-alikes: what the code page cannot hold is stored as "?".
  const int length = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide.data(), wide_length, nullptr, 0, nullptr,
                                         nullptr);
  std::string ansi(static_cast<size_t>(length), '\0');
  WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide.data(), wide_length, ansi.data(), length, nullptr, nullptr);
  return ansi;
}

std::string AnsiToUtf8(std::string_view ansi) {
  if (ansi.empty()) return {};
  const int wide_length = MultiByteToWideChar(CP_ACP, 0, ansi.data(), static_cast<int>(ansi.size()), nullptr, 0);
  std::wstring wide(static_cast<size_t>(wide_length), L'\0');
  MultiByteToWideChar(CP_ACP, 0, ansi.data(), static_cast<int>(ansi.size()), wide.data(), wide_length);
  return win32::WideToUtf8(wide);
}

}  // namespace horalink::platform
