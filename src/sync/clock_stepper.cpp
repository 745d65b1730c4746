// A step of the clock by an offset, set on the instant the corrected time is a whole millisecond, through the privilege steps and the twice-set of SetLocalClockWith.
#include "sync/clock_stepper.h"

#include <cmath>

#include "sntp/ntp_timestamp.h"
#include "sntp/sntp_client.h"

namespace horalink::sync {
namespace {

constexpr platform::TUtcTicks kTicksPerMs = platform::kTicksPerSecond / 1000;

// The first whole millisecond at or after ticks.
platform::TUtcTicks CeilToMillisecond(platform::TUtcTicks ticks) {
  const platform::TUtcTicks within = ((ticks % kTicksPerMs) + kTicksPerMs) % kTicksPerMs;
  return within == 0 ? ticks : ticks + (kTicksPerMs - within);
}

}  // namespace

TClockStep TClockStepper::Step(platform::TUtcTicks now_utc, double offset_seconds) {
  TClockStep step;
  // The offset to the clock's tick; one no clock could be set by is no step.
  const double offset_ticks_real = offset_seconds * static_cast<double>(platform::kTicksPerSecond);
  if (!std::isfinite(offset_ticks_real) || std::fabs(offset_ticks_real) > 1e17) return step;
  const auto offset_ticks = static_cast<platform::TUtcTicks>(std::llround(offset_ticks_real));

  platform::TUtcTicks set_at = now_utc;
  platform::TUtcTicks target = now_utc + offset_ticks;
  // Called with the right to set the clock held: the clock takes whole
  // milliseconds, so it is set at the instant (at most a millisecond away)
  // when the corrected time is one, and the offset applies exactly.
  const auto fields_now = [&] {
    const platform::TUtcTicks now = clock_.ReadPreciseUtc();
    const platform::TUtcTicks whole = CeilToMillisecond(now + offset_ticks);
    set_at = clock_.WaitForPreciseUtc(whole - offset_ticks);
    target = set_at + offset_ticks;
    return DecodeDateTime(UtcTicksToLocalTime(target, clock_));
  };
  step.Set = SetLocalClockWith(fields_now, clock_, privilege_);
  if (step.Set) {
    step.Before = UtcTicksToLocalTime(set_at, clock_);
    step.After = UtcTicksToLocalTime(target, clock_);
  }
  return step;
}

}  // namespace horalink::sync
