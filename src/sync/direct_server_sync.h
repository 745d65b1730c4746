// One server's part of a synchronisation made in this process: the sampler's samples, the rules for a step, and the stepper.
#pragma once

#include <cstdint>
#include <functional>
#include <mutex>

#include "platform/network.h"
#include "platform/system_clock.h"
#include "sync/clock_stepper.h"
#include "sync/sampler.h"
#include "sync/server_sync.h"
#include "sync/step_budget.h"

namespace horalink::sync {

// What a synchronisation made in this process may do: the time service's
// limits for an exchange made on a user's behalf, or a program's own when it
// sets its own clock (time_service_link::OwnClockLimits). The defaults limit
// nothing but large corrections from one server.
struct TDirectLimits {
  // True for an address not to be used (the service: one any user of this
  // PC could answer on); empty: every address may be used.
  std::function<bool(const platform::TIpAddress&)> RefuseAddress;
  // The largest correction in seconds; 0 means no bound.
  uint32_t MaxCorrectionSeconds = 0;
  // True when a clock before Steps.ClockFloor may be set beyond
  // MaxCorrectionSeconds, that step neither asked of nor counted in the
  // StepBudget (IsFloorStep: a dead battery, which a program setting its
  // own clock is there to mend); the time service keeps its bound then too.
  bool FloorLiftsBound = false;
  // When a correction needs a second source, and the build-time floor: a
  // reply sent before the floor is unusable.
  TStepRules Steps;
  // A steady millisecond count (the network's) after which no exchange
  // starts, and at which each wait for a reply is cut short; 0: none.
  uint64_t DeadlineMs = 0;
  // Held while the clock is set, when several setters may set it at once
  // (the service's exchanges for different servers); borrowed, may be null.
  std::mutex* SetLock = nullptr;
  // Asked, under SetLock, before the clock is stepped, and told of each step
  // made (a bound on the steps of the last 24 hours: the service's, or a
  // program's own); a step it does not allow is StepBudgetRefused. Borrowed,
  // may be null.
  IStepBudget* StepBudget = nullptr;
};

class TDirectServerSync final : public IServerSync {
 public:
  // pause_ms waits between samples (a test's virtual time in tests). Only
  // the stepper holds the privilege; the sampler needs none.
  TDirectServerSync(platform::INetwork& network, platform::ISystemClock& clock, platform::IClockPrivilege& privilege,
                    std::function<void(int)> pause_ms, TDirectLimits limits = {});

  // Resolves the name once and queries the very addresses checked (at most
  // kMaxAddressesPerServer); takes the samples with the first address that
  // answers; sets the clock to the time now plus the best sample's offset.
  // A correction beyond MaxCorrectionSeconds is CorrectionRefused; one the
  // agreement holds back (too large for one source, and no other entry
  // agreed yet) is CorrectionRefused, Unconfirmed, kept in the job's
  // agreement for another entry to confirm. Either way the name's further
  // addresses are not asked: they are no second source.
  TSyncResult Synchronise(const TServerJob& job) override;

 private:
  // The measured result stepped by offset_seconds from now_utc, under the
  // set lock, and within the step budget when budgeted.
  TSyncResult Step(TSyncResult measured, platform::TUtcTicks now_utc, double offset_seconds, bool budgeted);

  TSampler sampler_;
  TClockStepper stepper_;
  TDirectLimits limits_;
};

}  // namespace horalink::sync
