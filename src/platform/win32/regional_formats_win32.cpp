// The regional formats on Windows: GetDateFormatW and GetTimeFormatW with the
// user's default locale.
#include <windows.h>

#include <memory>

#include "platform/regional_formats.h"
#include "platform/win32/system_time_win32.h"
#include "platform/win32/text_win32.h"

namespace horalink::platform {
namespace {

// Both API calls first report the length they need, the terminating NUL
// included, then fill the buffer; 0 means failure, which gives empty text.
class Win32RegionalFormats final : public IRegionalFormats {
 public:
  std::string FormatShortDate(const TSystemTime& fields) override {
    const SYSTEMTIME st = win32::ToSystemTime(fields);
    const int length = GetDateFormatW(LOCALE_USER_DEFAULT, DATE_SHORTDATE, &st, nullptr, nullptr, 0);
    if (length <= 0) return {};
    std::wstring text(static_cast<size_t>(length), L'\0');
    const int written = GetDateFormatW(LOCALE_USER_DEFAULT, DATE_SHORTDATE, &st, nullptr, text.data(), length);
    if (written <= 0) return {};
    text.resize(static_cast<size_t>(written - 1));
    return win32::WideToUtf8(text);
  }

  std::string FormatLongTime(const TSystemTime& fields) override {
    const SYSTEMTIME st = win32::ToSystemTime(fields);
    const int length = GetTimeFormatW(LOCALE_USER_DEFAULT, 0, &st, nullptr, nullptr, 0);
    if (length <= 0) return {};
    std::wstring text(static_cast<size_t>(length), L'\0');
    const int written = GetTimeFormatW(LOCALE_USER_DEFAULT, 0, &st, nullptr, text.data(), length);
    if (written <= 0) return {};
    text.resize(static_cast<size_t>(written - 1));
    return win32::WideToUtf8(text);
  }
};

}  // namespace

std::unique_ptr<IRegionalFormats> CreateRegionalFormats() { return std::make_unique<Win32RegionalFormats>(); }

}  // namespace horalink::platform
