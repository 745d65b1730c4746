// A step of the clock by an offset, through the privilege steps and the twice-set of SetLocalClock.
#include "sync/clock_stepper.h"

#include "sntp/ntp_timestamp.h"
#include "sntp/sntp_client.h"

namespace horalink::sync {

TClockStep TClockStepper::Step(platform::TUtcTicks now_utc, double offset_seconds) {
  TClockStep step;
  const TLocalDateTime now = UtcTicksToLocalTime(now_utc, clock_);
  const TLocalDateTime target = now + offset_seconds / kSecondsPerDay;
  step.Set = SetLocalClock(target, clock_, privilege_);
  if (step.Set) {
    step.Before = now;
    step.After = target;
  }
  return step;
}

}  // namespace horalink::sync
