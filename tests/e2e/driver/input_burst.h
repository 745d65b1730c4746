// Posting a run of input messages to another program's thread so that the
// run reaches its queue whole, with no mouse input handled in between.
#pragma once

#include <windows.h>

#include <vector>

namespace horalink::e2e {

// One message of a run: the window it goes to and its parameters.
struct TPostedInput {
  HWND window;
  UINT message;
  WPARAM wparam;
  LPARAM lparam;
};

// Posts the messages, in order, while the thread of their first window is
// held, so that it reads them all before any mouse input the window system
// queues meanwhile (posted messages come before input in a thread's queue).
// Throws std::runtime_error when the thread cannot be held or a post fails.
void PostInputBurst(const std::vector<TPostedInput>& messages);

}  // namespace horalink::e2e
