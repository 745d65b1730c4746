// Finding another program's top-level windows by a test of each.
#include "driver/window_search.h"

namespace horalink::e2e {
namespace {

// Carries the caller's test and its result through the single LPARAM that EnumWindows hands to
// Visit. The struct refers to the test without copying it, which holds because EnumWindows returns
// before FindTopLevelWindow does.
struct Search {
  const std::function<bool(HWND)>& match;
  HWND found = nullptr;
};

BOOL CALLBACK Visit(HWND window, LPARAM context) {
  auto& search = *reinterpret_cast<Search*>(context);
  if (!search.match(window)) return TRUE;
  search.found = window;
  // FALSE ends the enumeration, so the first match stays.
  return FALSE;
}

}  // namespace

HWND FindTopLevelWindow(const std::function<bool(HWND)>& match) {
  Search search{match};
  EnumWindows(Visit, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

bool OwnedBy(HWND window, DWORD process_id) {
  if (process_id == 0) return true;
  DWORD owner = 0;
  GetWindowThreadProcessId(window, &owner);
  return owner == process_id;
}

}  // namespace horalink::e2e
