// The random source on Windows: RtlGenRandom (advapi32's SystemFunction036), the system's generator.
#include <windows.h>
#include <ntsecapi.h>

#include <algorithm>

#include "platform/secure_random.h"

namespace horalink::platform {

bool FillSecureRandom(uint8_t* bytes, size_t count) {
  while (count > 0) {
    const ULONG chunk = static_cast<ULONG>(std::min<size_t>(count, 1u << 20));
    if (!RtlGenRandom(bytes, chunk)) return false;
    bytes += chunk;
    count -= chunk;
  }
  return true;
}

}  // namespace horalink::platform
