// What the screen shows, read back as pixels.
#include "driver/screen_pixels.h"

#include <vector>

namespace horalink::e2e {

uint64_t ScreenFingerprint(const RECT& rect) {
  const int width = rect.right - rect.left;
  const int height = rect.bottom - rect.top;
  // An empty or inverted rectangle has nothing to copy and gets the fixed result 0.
  if (width <= 0 || height <= 0) return 0;
  HDC screen = GetDC(nullptr);
  HDC memory = CreateCompatibleDC(screen);
  HBITMAP bitmap = CreateCompatibleBitmap(screen, width, height);
  HGDIOBJ old = SelectObject(memory, bitmap);
  BitBlt(memory, 0, 0, width, height, screen, rect.left, rect.top, SRCCOPY);
  // GetDIBits requires that the bitmap is not selected into a device context, so it comes out
  // before the read.
  SelectObject(memory, old);
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(info.bmiHeader);
  info.bmiHeader.biWidth = width;
  // A negative height asks for rows from the top down, so the hash starts at the top left pixel.
  info.bmiHeader.biHeight = -height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  std::vector<uint32_t> pixels(static_cast<size_t>(width) * static_cast<size_t>(height));
  GetDIBits(memory, bitmap, 0, static_cast<UINT>(height), pixels.data(), &info, DIB_RGB_COLORS);
  DeleteObject(bitmap);
  DeleteDC(memory);
  ReleaseDC(nullptr, screen);
  // FNV-1a over the colours.
  uint64_t hash = 1469598103934665603ULL;
  for (uint32_t pixel : pixels) {
    // The top byte of a 32-bit BI_RGB pixel carries no colour; masking it makes equal colours hash
    // equally.
    hash ^= pixel & 0x00FFFFFF;
    hash *= 1099511628211ULL;
  }
  return hash;
}

}  // namespace horalink::e2e
