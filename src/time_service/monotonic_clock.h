// A steady millisecond count, for the service's rate limit; not the time of day.
#pragma once

#include <cstdint>

namespace horalink::time_service {

class IMonotonicClock {
 public:
  virtual ~IMonotonicClock() = default;
  virtual uint64_t Milliseconds() = 0;
};

}  // namespace horalink::time_service
