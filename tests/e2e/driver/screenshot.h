// Screenshots of the program under test, taken by run-e2e.sh on request
// and kept as artifacts of the run (ARTIFACTS/NAME.png).
#pragma once

#include <windows.h>

#include <string>

namespace horalink::e2e {

// Whether the test runs under run-e2e.sh, which takes the screenshots.
bool ScreenshotsAvailable();

// Saves the rectangle of the screen (desktop pixels) as NAME.png, once the
// screen shows what the program drew. NAME is letters, digits, "-", "_"
// and ".". Throws std::runtime_error when the runner is absent or failed.
void TakeScreenshot(const std::string& name, const RECT& rect);

// The smallest rectangle holding both.
RECT Union(const RECT& a, const RECT& b);
// The rectangle grown by margin pixels on each side, kept on the screen.
RECT Grown(const RECT& rect, int margin);

}  // namespace horalink::e2e
