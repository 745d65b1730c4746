// A steady clock the test sets and moves by hand, for the service's limits over time.
#pragma once

#include <cstdint>

#include "time_service/monotonic_clock.h"

namespace horalink::time_service {

class FakeMonotonicClock final : public IMonotonicClock {
 public:
  explicit FakeMonotonicClock(uint64_t start_ms) : Now(start_ms) {}
  uint64_t Milliseconds() override { return Now; }

  uint64_t Now;
};

}  // namespace horalink::time_service
