// Finding another program's top-level windows by a test of each.
#pragma once

#include <windows.h>

#include <functional>

namespace horalink::e2e {

// The first top-level window for which match is true, or nullptr.
HWND FindTopLevelWindow(const std::function<bool(HWND)>& match);

// Whether the window belongs to the process; any process when process_id is 0.
bool OwnedBy(HWND window, DWORD process_id);

}  // namespace horalink::e2e
