// Waiting for what another program does: polling with a deadline, and the
// synchronisation handshake with a program on the Win32 backend.
#pragma once

#include <windows.h>

#include <functional>

namespace horalink::e2e {

// How long the driver waits for a window or an effect unless told otherwise.
inline constexpr int kDefaultTimeoutMs = 10000;

// Polls condition until it holds or timeout_ms passed; returns whether it held.
bool WaitUntil(const std::function<bool()>& condition, int timeout_ms = kDefaultTimeoutMs);

// Waits until the thread of window (a form or tray window of a program on
// the Win32 backend) has handled every message posted to it before this
// call. Throws std::runtime_error when it does not answer in time.
void SyncWith(HWND window, int timeout_ms = kDefaultTimeoutMs);

}  // namespace horalink::e2e
