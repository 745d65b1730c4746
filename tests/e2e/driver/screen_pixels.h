// What the screen shows, read back as pixels: a fingerprint of a rectangle,
// to see whether a picture changed between two moments.
#pragma once

#include <windows.h>

#include <cstdint>

namespace horalink::e2e {

// A hash of the pixels in the rectangle of the screen (desktop pixels).
uint64_t ScreenFingerprint(const RECT& rect);

}  // namespace horalink::e2e
