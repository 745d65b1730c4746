// Posting a run of input messages to another program's thread as one piece.
#include "driver/input_burst.h"

#include <stdexcept>

namespace horalink::e2e {
namespace {

// Holds a thread of another program for as long as it lives.
class TThreadHold {
 public:
  explicit TThreadHold(DWORD thread_id)
      : thread_(OpenThread(THREAD_SUSPEND_RESUME | THREAD_GET_CONTEXT, FALSE, thread_id)) {
    if (thread_ == nullptr) throw std::runtime_error("cannot open the program's thread");
    if (SuspendThread(thread_) == static_cast<DWORD>(-1)) {
      CloseHandle(thread_);
      throw std::runtime_error("cannot hold the program's thread");
    }
    // SuspendThread only asks; reading the registers waits until the
    // thread has really stopped.
    alignas(16) CONTEXT registers{};
    registers.ContextFlags = CONTEXT_CONTROL;
    if (!GetThreadContext(thread_, &registers)) {
      ResumeThread(thread_);
      CloseHandle(thread_);
      throw std::runtime_error("cannot hold the program's thread");
    }
  }
  ~TThreadHold() {
    ResumeThread(thread_);
    CloseHandle(thread_);
  }
  TThreadHold(const TThreadHold&) = delete;
  TThreadHold& operator=(const TThreadHold&) = delete;

 private:
  HANDLE thread_;
};

}  // namespace

void PostInputBurst(const std::vector<TPostedInput>& messages) {
  if (messages.empty()) return;
  // The window system turns pointer events (a window appearing under the
  // pointer is one) into mouse messages whenever the thread reads its queue;
  // one read between two of these messages would split the run.
  const DWORD thread_id = GetWindowThreadProcessId(messages.front().window, nullptr);
  if (thread_id == 0) throw std::runtime_error("the window is gone");
  TThreadHold hold(thread_id);
  for (const TPostedInput& input : messages) {
    if (!PostMessageW(input.window, input.message, input.wparam, input.lparam)) {
      throw std::runtime_error("cannot post to the program's window");
    }
  }
}

}  // namespace horalink::e2e
