// Session objects on POSIX systems: an advisory lock on a file of that name
// in the temporary folder, held while the file is open.
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include "platform/session_mutex.h"

namespace horalink::platform {
namespace {

// Provides named locks between processes through flock on files in /tmp. TryHold locks the file
// and hands its descriptor to a PosixMutexHold, whose destructor closes it and so releases the
// lock. IsHeld tests the same file, which works because both build the path here; "a/b" and "a_b"
// both give /tmp/a_b.lock and share one lock.
std::string LockPath(const std::string& name) {
  std::string file;
  for (const char c : name) file += (c == '/' || c == '\\') ? '_' : c;
  return "/tmp/" + file + ".lock";
}

class PosixMutexHold final : public ISessionMutexHold {
 public:
  explicit PosixMutexHold(int descriptor) : descriptor_(descriptor) {}
  ~PosixMutexHold() override { close(descriptor_); }
  PosixMutexHold(const PosixMutexHold&) = delete;
  PosixMutexHold& operator=(const PosixMutexHold&) = delete;

 private:
  int descriptor_;
};

class PosixSessionMutexes final : public ISessionMutexes {
 public:
  std::unique_ptr<ISessionMutexHold> TryHold(const std::string& name) override {
    const int descriptor = open(LockPath(name).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (descriptor < 0) return nullptr;
    // LOCK_NB makes this fail at once instead of waiting for the holder.
    if (flock(descriptor, LOCK_EX | LOCK_NB) != 0) {
      close(descriptor);
      return nullptr;
    }
    return std::make_unique<PosixMutexHold>(descriptor);
  }

  bool IsHeld(const std::string& name) override {
    // Without O_CREAT, a name nobody has used stays without a file.
    const int descriptor = open(LockPath(name).c_str(), O_RDWR | O_CLOEXEC);
    if (descriptor < 0) return false;
    const bool held = flock(descriptor, LOCK_EX | LOCK_NB) != 0;
    // Also gives up the lock that the test itself took when the name was free.
    close(descriptor);
    return held;
  }
};

}  // namespace

std::unique_ptr<ISessionMutexes> CreateSessionMutexes() { return std::make_unique<PosixSessionMutexes>(); }

}  // namespace horalink::platform
