// The icons the windows, menus and tray show, loaded once for each icon
// resource and pixel size and destroyed with the backend.
#pragma once

#include "ui/win32/windows_api.h"

#include <string>
#include <vector>

namespace horalink::ui::win32 {

class TIconCache {
 public:
  explicit TIconCache(HINSTANCE instance) : instance_(instance) {}
  ~TIconCache();
  TIconCache(const TIconCache&) = delete;
  TIconCache& operator=(const TIconCache&) = delete;

  // The icon resource of that name at that size in pixels, or nullptr when
  // the program has no such resource.
  HICON Get(const std::string& resource_name, int pixels);

 private:
  struct TEntry {
    std::string Name;
    int Pixels = 0;
    HICON Handle = nullptr;
  };
  HINSTANCE instance_;
  std::vector<TEntry> entries_;
};

}  // namespace horalink::ui::win32
