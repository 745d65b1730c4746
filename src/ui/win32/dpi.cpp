// Conversions between 96-DPI layout pixels and a window's real pixels.
#include "ui/win32/dpi.h"

namespace horalink::ui::win32 {
namespace {

// Functions of Windows 10 that older systems lack; looked up once per call.
template <class Function>
Function User32Function(const char* name) {
  // The result is null where user32.dll lacks the function, so callers test it before use.
  return reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"user32.dll"), name)));
}

}  // namespace

unsigned SystemDpi() {
  HDC screen = GetDC(nullptr);
  const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
  ReleaseDC(nullptr, screen);
  return dpi > 0 ? static_cast<unsigned>(dpi) : kDesignDpi;
}

unsigned WindowDpi(HWND window) {
  using GetDpiForWindowFunction = UINT(WINAPI*)(HWND);
  // The static keeps the first lookup's result, null included, for later calls.
  static const auto get_dpi = User32Function<GetDpiForWindowFunction>("GetDpiForWindow");
  if (get_dpi != nullptr && window != nullptr) {
    const UINT dpi = get_dpi(window);
    // Zero means that Windows could not tell the window's DPI, and the system's then serves.
    if (dpi != 0) return dpi;
  }
  return SystemDpi();
}

// MulDiv multiplies in 64 bits and rounds to the nearest: 10 at 120 DPI is 12.5 and gives 13, and
// Unscale turns 13 (10.4) back into 10. A dpi of zero makes Unscale's MulDiv return -1.
int Scale(int value, unsigned dpi) { return MulDiv(value, static_cast<int>(dpi), static_cast<int>(kDesignDpi)); }
int Unscale(int value, unsigned dpi) { return MulDiv(value, static_cast<int>(kDesignDpi), static_cast<int>(dpi)); }

RECT ScaleRect(const TRect& rect, unsigned dpi) {
  const int left = Scale(rect.Left, dpi);
  const int top = Scale(rect.Top, dpi);
  // The right edge is the scaled left plus the scaled width, so equal widths stay equal wherever
  // they stand. At 144 DPI a left of 1 and a width of 1 both become 2, and the right edge is 4;
  // scaling their sum would give 3.
  return RECT{left, top, left + Scale(rect.Width, dpi), top + Scale(rect.Height, dpi)};
}

RECT OuterRect(DWORD style, DWORD ex_style, int client_width, int client_height, unsigned dpi) {
  using AdjustForDpiFunction = BOOL(WINAPI*)(RECT*, DWORD, BOOL, DWORD, UINT);
  static const auto adjust_for_dpi = User32Function<AdjustForDpiFunction>("AdjustWindowRectExForDpi");
  RECT rect{0, 0, client_width, client_height};
  if (adjust_for_dpi != nullptr) {
    adjust_for_dpi(&rect, style, FALSE, ex_style, dpi);
  } else {
    AdjustWindowRectEx(&rect, style, FALSE, ex_style);
  }
  // The adjusted rectangle starts at negative coordinates, the frame lying outside the client
  // area. Moved to 0, 0, its right and bottom are the outer width and height.
  return RECT{0, 0, rect.right - rect.left, rect.bottom - rect.top};
}

}  // namespace horalink::ui::win32
