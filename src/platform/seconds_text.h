// A figure in seconds as every program writes it, to the microsecond: "+0.004218" for an offset, "0.018734" for a round trip.
#pragma once

#include <cstdio>
#include <string>

namespace horalink::platform {

// with_sign: a sign always, as an offset has one either way.
inline std::string SecondsText(double seconds, bool with_sign) {
  char text[64];
  std::snprintf(text, sizeof text, with_sign ? "%+.6f" : "%.6f", seconds);
  return text;
}

}  // namespace horalink::platform
