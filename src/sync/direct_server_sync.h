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

// What the time service allows an exchange made on a user's behalf; a
// program setting its own clock uses the defaults (no limit).
struct TDirectLimits {
  // True for an address not to be used (the service: one any user of this
  // PC could answer on); empty: every address may be used.
  std::function<bool(const platform::TIpAddress&)> RefuseAddress;
  // The largest correction in seconds; 0 means no bound.
  uint32_t MaxCorrectionSeconds = 0;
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
  // made (the service's bound on the steps of the last 24 hours); a step it
  // does not allow is StepBudgetRefused. Borrowed, may be null.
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
  // A correction the agreement holds back (too large for one source) asks
  // the next addresses in turn for one that agrees; when none does, the
  // result is CorrectionRefused, Unconfirmed, with the first one's figures.
  // A job that only confirms stops at the first address that answers.
  TSyncResult Synchronise(const TServerJob& job) override;

 private:
  // The measured result stepped by offset_seconds from now_utc, under the
  // set lock and within the step budget.
  TSyncResult Step(TSyncResult measured, platform::TUtcTicks now_utc, double offset_seconds);

  TSampler sampler_;
  TClockStepper stepper_;
  TDirectLimits limits_;
};

}  // namespace horalink::sync
