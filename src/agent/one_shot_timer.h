// A timer that ticks once, at a moment of the tick count the schedule
// names: armed again only when that moment changes, so a period that runs
// keeps its phase whatever else happens meanwhile.
#pragma once

#include <algorithm>
#include <cstdint>
#include <optional>

#include "ui/timer.h"

namespace horalink::agent {

class TOneShotTimer {
 public:
  explicit TOneShotTimer(ui::TTimer& timer) : timer_(timer) {}

  // Ticks at due (at once when it has passed), or never for nothing.
  void ArmAt(std::optional<uint64_t> due, uint64_t now) {
    if (due == due_) return;
    due_ = due;
    if (!due) {
      timer_.SetEnabled(false);
      return;
    }
    timer_.SetEnabled(false);
    timer_.SetInterval(static_cast<uint32_t>(std::clamp<uint64_t>(*due > now ? *due - now : 1, 1, 0x7FFFFFFF)));
    timer_.SetEnabled(true);
  }
  // The tick came: the timer stops until armed again.
  void Ticked() {
    due_.reset();
    timer_.SetEnabled(false);
  }

 private:
  ui::TTimer& timer_;
  std::optional<uint64_t> due_;
};

}  // namespace horalink::agent
