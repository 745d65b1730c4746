// Waiting for what another program does.
#include "driver/wait.h"

#include <stdexcept>

#include "ui/win32/automation_name.h"

namespace horalink::e2e {

bool WaitUntil(const std::function<bool()>& condition, int timeout_ms) {
  const ULONGLONG deadline = GetTickCount64() + static_cast<ULONGLONG>(timeout_ms);
  for (;;) {
    if (condition()) return true;
    if (GetTickCount64() >= deadline) return false;
    Sleep(20);
  }
}

void SyncWith(HWND window, int timeout_ms) {
  using ui::win32::kSyncMessage;
  using ui::win32::kSyncProperty;
  HWND root = GetAncestor(window, GA_ROOT);
  // A window that is gone has nothing left to handle.
  if (root == nullptr || !IsWindow(root)) return;
  // The next number after the one the program last stored: no state kept here.
  const auto number = reinterpret_cast<ULONG_PTR>(GetPropW(root, kSyncProperty)) + 1;
  if (!PostMessageW(root, kSyncMessage, number, 0)) {
    if (!IsWindow(root)) return;
    throw std::runtime_error("sync: cannot post to the window");
  }
  const bool answered = WaitUntil(
      [&] { return !IsWindow(root) || reinterpret_cast<ULONG_PTR>(GetPropW(root, kSyncProperty)) >= number; },
      timeout_ms);
  if (!answered) throw std::runtime_error("sync: the program did not handle its messages in time");
}

}  // namespace horalink::e2e
