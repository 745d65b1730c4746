// The random source on POSIX systems: getrandom, the kernel's generator once seeded.
#include <sys/random.h>

#include <cerrno>

#include "platform/secure_random.h"

namespace horalink::platform {

bool FillSecureRandom(uint8_t* bytes, size_t count) {
  while (count > 0) {
    const ssize_t got = getrandom(bytes, count, 0);
    if (got < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes += got;
    count -= static_cast<size_t>(got);
  }
  return true;
}

}  // namespace horalink::platform
