// One server's samples taken here, the best kept, the rules for a step applied, and the clock stepped with this process's own right.
#include "sync/direct_server_sync.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "platform/exception.h"
#include "sync/sample_plan.h"

namespace horalink::sync {
namespace {

// True when a correction of offset_seconds is within the bound (0: none).
// The clock is set in whole milliseconds, so the offset is taken to the
// nearest one. A figure that is not a number never is.
bool WithinBound(double offset_seconds, uint32_t max_seconds) {
  if (max_seconds == 0) return true;
  return std::round(std::fabs(offset_seconds) * 1000.0) <= static_cast<double>(max_seconds) * 1000.0;
}

// The result carries what ended an address's sampling without a usable sample.
void NoteEnding(TSyncResult& result, const TSampling& sampling) {
  if (sampling.Ending == TSyncOutcome::Measured) return;
  result.Outcome = sampling.Ending;
  if (sampling.Ending == TSyncOutcome::NetworkError) result.ErrorText = sampling.ErrorText;
  if (sampling.Ending == TSyncOutcome::KissOfDeath) result.KissCode = sampling.KissCode;
  if (sampling.Ending == TSyncOutcome::UnusableReply) {
    if (sampling.ErrorText.empty()) {
      result.Verdict = sampling.Verdict;
    } else {
      result.ErrorText = sampling.ErrorText;
    }
  }
}

TSamplingLimits SamplingLimitsOf(const TDirectLimits& limits) { return {limits.DeadlineMs, limits.Steps.ClockFloor}; }

}  // namespace

TDirectServerSync::TDirectServerSync(platform::INetwork& network, platform::ISystemClock& clock,
                                     platform::IClockPrivilege& privilege, std::function<void(int)> pause_ms,
                                     TDirectLimits limits)
    : sampler_(network, clock, std::move(pause_ms), SamplingLimitsOf(limits)),
      stepper_(clock, privilege),
      limits_(std::move(limits)) {}

TSyncResult TDirectServerSync::Synchronise(const TServerJob& job) {
  TSyncResult result;
  result.Server = job.Server;
  result.Port = job.Port;

  std::vector<platform::TIpAddress> addresses;
  try {
    addresses = sampler_.Resolve(job.Server);
  } catch (const EIdSocketError& e) {
    result.Outcome = TSyncOutcome::NetworkError;
    result.ErrorText = e.Message();
    return result;
  }

  const int samples_wanted = std::clamp(job.MaxSamples, 1, kMaxSamples);
  TStepAgreement own_agreement;
  TStepAgreement& agreement = job.Agreement != nullptr ? *job.Agreement : own_agreement;
  result.Outcome = TSyncOutcome::NoReply;
  for (const platform::TIpAddress& address : addresses) {
    result.Address = platform::FormatAddress(address);
    if (limits_.RefuseAddress && limits_.RefuseAddress(address)) {
      result.Outcome = TSyncOutcome::AddressRefused;
      continue;
    }

    const TSampling sampling = sampler_.Sample(address, job.Port, job.TimeoutMs, samples_wanted);
    // A kiss ends the server's part, samples or not: it asked to be left alone.
    if (sampling.Ending == TSyncOutcome::KissOfDeath) {
      NoteEnding(result, sampling);
      return result;
    }
    const std::optional<TSample> best = BestEstimate(sampling.Samples);
    if (!best) {
      NoteEnding(result, sampling);
      continue;
    }

    result.Outcome = TSyncOutcome::Measured;
    result.OffsetSeconds = best->OffsetSeconds;
    result.DelaySeconds = best->DelaySeconds;
    result.ServerTime = best->ServerTime;
    result.Samples = static_cast<int>(sampling.Samples.size());
    result.ErrorText.clear();
    if (!job.SetClock) return result;
    // The clock is read once: for the rules (is it before the build?) and
    // for the time to set.
    const platform::TUtcTicks now_utc = stepper_.Now();
    const bool floor_step = limits_.FloorLiftsBound && IsFloorStep(limits_.Steps, now_utc, best->OffsetSeconds);
    if (!floor_step && !WithinBound(best->OffsetSeconds, limits_.MaxCorrectionSeconds)) {
      result.Outcome = TSyncOutcome::CorrectionRefused;
      return result;
    }
    if (agreement.Decide(limits_.Steps, {job.Server, address}, best->OffsetSeconds, now_utc, !job.ConfirmOnly) ==
        TStepDecision::NeedsAgreement) {
      // The name's other addresses are no second source: another entry of
      // the list may be, and the agreement keeps this measurement for it.
      result.Outcome = TSyncOutcome::CorrectionRefused;
      result.Unconfirmed = true;
      return result;
    }
    return Step(result, now_utc, best->OffsetSeconds, !floor_step);
  }
  return result;
}

TSyncResult TDirectServerSync::Step(TSyncResult measured, platform::TUtcTicks now_utc, double offset_seconds,
                                     bool budgeted) {
  std::unique_lock<std::mutex> one_set_at_a_time;
  if (limits_.SetLock != nullptr) one_set_at_a_time = std::unique_lock<std::mutex>(*limits_.SetLock);
  // Asked and told under the same lock as the set, so two exchanges cannot both pass it.
  IStepBudget* const budget = budgeted ? limits_.StepBudget : nullptr;
  if (budget != nullptr && !budget->Allows(offset_seconds)) {
    measured.Outcome = TSyncOutcome::StepBudgetRefused;
    return measured;
  }
  const TClockStep step = stepper_.Step(now_utc, offset_seconds);
  measured.Outcome = step.Set ? TSyncOutcome::Set : TSyncOutcome::ClockNotSet;
  measured.Unconfirmed = false;
  if (step.Set) {
    if (budget != nullptr) budget->Spend(offset_seconds);
    measured.ClockBefore = step.Before;
    measured.ClockAfter = step.After;
  }
  return measured;
}

}  // namespace horalink::sync
