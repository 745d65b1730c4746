// Setting this PC's clock by a measured offset, with this process's own right to: nothing else.
#pragma once

#include "platform/date_time.h"
#include "platform/system_clock.h"

namespace horalink::sync {

// One step of the clock.
struct TClockStep {
  bool Set = false;
  // The local time the step was made from, and the time the clock was set to.
  TLocalDateTime Before = 0;
  TLocalDateTime After = 0;
};

class TClockStepper {
 public:
  // The services are borrowed.
  TClockStepper(platform::ISystemClock& clock, platform::IClockPrivilege& privilege)
      : clock_(clock), privilege_(privilege) {}

  // The clock's reading now, as precise as it reads: the moment a step is made from.
  platform::TUtcTicks Now() { return clock_.ReadPreciseUtc(); }

  // Sets the clock to its own time plus offset_seconds (the estimate's
  // offset: the samples may be seconds old, and the server's hold time is
  // part of what the offset measured), through SetLocalClockWith, the one
  // way the programs set the clock. Once the right to set it is held, it
  // waits (at most a millisecond, on the precise clock) for the instant the
  // corrected time is a whole millisecond, and sets that: the clock takes
  // whole milliseconds, so the offset applies exactly. now_utc, read by Now
  // for the rules of a step, only stands for the time until the clock is
  // read again there.
  TClockStep Step(platform::TUtcTicks now_utc, double offset_seconds);

 private:
  platform::ISystemClock& clock_;
  platform::IClockPrivilege& privilege_;
};

}  // namespace horalink::sync
