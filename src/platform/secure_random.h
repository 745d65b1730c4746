// The operating system's cryptographic random source, for what no one may guess in advance.
#pragma once

#include <cstddef>
#include <cstdint>

namespace horalink::platform {

// Fills count bytes from the system's random source (RtlGenRandom on
// Windows, getrandom elsewhere); false when it cannot, and then the bytes
// are not to be used.
bool FillSecureRandom(uint8_t* bytes, size_t count);

}  // namespace horalink::platform
