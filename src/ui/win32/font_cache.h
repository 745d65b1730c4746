// The GDI fonts the windows use, made once for each font and DPI and
// deleted with the backend.
#pragma once

#include "ui/win32/windows_api.h"

#include <vector>

#include "ui/types.h"

namespace horalink::ui::win32 {

class TFontCache {
 public:
  TFontCache() = default;
  ~TFontCache();
  TFontCache(const TFontCache&) = delete;
  TFontCache& operator=(const TFontCache&) = delete;

  // The font with that face, 96-DPI character height and weight, at dpi.
  HFONT Get(const TFont& font, unsigned dpi);

 private:
  struct TEntry {
    TFont Font;
    unsigned Dpi = 0;
    HFONT Handle = nullptr;
  };
  std::vector<TEntry> entries_;
};

}  // namespace horalink::ui::win32
