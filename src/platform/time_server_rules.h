// What every layer knows of a time server: the port it answers on unless told otherwise, and how often a client may ask it.
#pragma once

namespace horalink::platform {

// The standard NTP port (RFC 4330): a server's port when none is given.
inline constexpr int kStandardNtpPort = 123;

// On average no more than one exchange per this many seconds with a server
// (RFC 4330 section 10): the shortest period of a schedule, and what a
// shorter one's samples are limited by.
inline constexpr int kMinSecondsPerExchange = 15;

}  // namespace horalink::platform
