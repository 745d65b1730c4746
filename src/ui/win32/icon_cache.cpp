// The icons the windows, menus and tray show.
#include "ui/win32/icon_cache.h"

#include "platform/win32/text_win32.h"

namespace horalink::ui::win32 {

// Loads an icon at the first request for its name and size and hands out the same handle
// afterwards. The cache owns the icons, so callers must not destroy them.
TIconCache::~TIconCache() {
  for (const TEntry& entry : entries_) {
    if (entry.Handle != nullptr) DestroyIcon(entry.Handle);
  }
}

HICON TIconCache::Get(const std::string& resource_name, int pixels) {
  if (resource_name.empty()) return nullptr;
  for (const TEntry& entry : entries_) {
    if (entry.Name == resource_name && entry.Pixels == pixels) return entry.Handle;
  }
  const std::wstring name = platform::win32::Utf8ToWide(resource_name);
  auto* icon = static_cast<HICON>(LoadImageW(instance_, name.c_str(), IMAGE_ICON, pixels, pixels, LR_DEFAULTCOLOR));
  // A failed load is stored as null, so a missing resource is not looked for again.
  entries_.push_back(TEntry{resource_name, pixels, icon});
  return icon;
}

}  // namespace horalink::ui::win32
