// Layout is declared in 96-DPI pixels; windows are drawn at their real DPI.
// Conversions between the two, and the DPI of a window.
#pragma once

#include "ui/win32/windows_api.h"

#include "ui/types.h"

namespace horalink::ui::win32 {

inline constexpr unsigned kDesignDpi = 96;

// The DPI a window is drawn at (the system's where Windows cannot tell per window).
unsigned WindowDpi(HWND window);
// The DPI of the screen as a whole.
unsigned SystemDpi();

// 96-DPI pixels to pixels at dpi, rounded to the nearest, and back.
int Scale(int value, unsigned dpi);
int Unscale(int value, unsigned dpi);
// Left, top, width and height each scaled.
RECT ScaleRect(const TRect& rect, unsigned dpi);

// The outer rectangle (at 0, 0) of a window with that client size, at dpi.
RECT OuterRect(DWORD style, DWORD ex_style, int client_width, int client_height, unsigned dpi);

}  // namespace horalink::ui::win32
