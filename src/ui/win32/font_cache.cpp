// The GDI fonts the windows use.
#include "ui/win32/font_cache.h"

#include <cwchar>

#include "platform/win32/text_win32.h"
#include "ui/win32/dpi.h"

namespace horalink::ui::win32 {

// Finds a font by searching the entries for the same font and DPI, and creates and stores one when
// none matches. The cache keeps ownership: callers must not delete a handle, nor use it after the
// cache is gone.
TFontCache::~TFontCache() {
  for (const TEntry& entry : entries_) DeleteObject(entry.Handle);
}

HFONT TFontCache::Get(const TFont& font, unsigned dpi) {
  for (const TEntry& entry : entries_) {
    if (entry.Font == font && entry.Dpi == dpi) return entry.Handle;
  }
  LOGFONTW description{};
  // A negative height asks for that character height, without internal leading.
  description.lfHeight = -Scale(font.Height, dpi);
  description.lfWeight = font.Bold ? FW_BOLD : FW_NORMAL;
  description.lfCharSet = DEFAULT_CHARSET;
  description.lfQuality = DEFAULT_QUALITY;
  const std::wstring face = platform::win32::Utf8ToWide(font.Name);
  // The description starts zeroed, so a face name cut at 31 units still ends in a null.
  wcsncpy(description.lfFaceName, face.c_str(), LF_FACESIZE - 1);
  HFONT handle = CreateFontIndirectW(&description);
  if (handle == nullptr) handle = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
  entries_.push_back(TEntry{font, dpi, handle});
  return handle;
}

}  // namespace horalink::ui::win32
