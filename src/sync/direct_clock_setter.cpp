// One server's samples taken here, the best kept, and the clock set with this process's own right.
#include "sync/direct_clock_setter.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "platform/exception.h"
#include "sntp/sntp_client.h"
#include "sync/sample_plan.h"

namespace horalink::sync {
namespace {

// One usable reply's figures.
struct TSample {
  double OffsetSeconds = 0;
  double DelaySeconds = 0;
  TLocalDateTime ServerTime = 0;
};

// How sampling one address ended.
struct TAddressOutcome {
  std::optional<TSample> Best;
  int Samples = 0;
  TSyncResult Failure;   // what stopped it, when it stopped on a failure
  bool Stopped = false;  // a failure ended it
  bool Kiss = false;     // the server said stop: no further address either
};

// True when a correction of offset_seconds is within the bound (0: none).
// The clock is set in whole milliseconds, so the offset is taken to the
// nearest one. A figure that is not a number never is.
bool WithinBound(double offset_seconds, uint32_t max_seconds) {
  if (max_seconds == 0) return true;
  return std::round(std::fabs(offset_seconds) * 1000.0) <= static_cast<double>(max_seconds) * 1000.0;
}

}  // namespace

TDirectClockSetter::TDirectClockSetter(platform::INetwork& network, platform::ISystemClock& clock,
                                       platform::IClockPrivilege& privilege, std::function<void(int)> pause_ms,
                                       TDirectLimits limits)
    : network_(network),
      clock_(clock),
      privilege_(privilege),
      pause_ms_(std::move(pause_ms)),
      limits_(std::move(limits)) {}

TSyncResult TDirectClockSetter::SetFromServer(const TServerJob& job) {
  TSyncResult result;
  result.Server = job.Server;
  result.Port = job.Port;

  std::vector<platform::TIpAddress> addresses;
  try {
    addresses = network_.Resolve(job.Server);
  } catch (const EIdSocketError& e) {
    result.Outcome = TSyncOutcome::NetworkError;
    result.ErrorText = e.Message();
    return result;
  }
  if (addresses.size() > static_cast<size_t>(kMaxAddressesPerServer)) addresses.resize(kMaxAddressesPerServer);

  const int samples_wanted = std::clamp(job.MaxSamples, 1, kMaxSamples);
  TStepAgreement own_agreement;
  TStepAgreement& agreement = job.Agreement != nullptr ? *job.Agreement : own_agreement;
  // The first correction held back for want of agreement: the answer when no address agrees.
  std::optional<TSyncResult> held;
  result.Outcome = TSyncOutcome::NoReply;
  for (const platform::TIpAddress& address : addresses) {
    result.Address = platform::FormatAddress(address);
    if (limits_.RefuseAddress && limits_.RefuseAddress(address)) {
      result.Outcome = TSyncOutcome::AddressRefused;
      continue;
    }

    std::optional<TSample> best;
    int samples = 0;
    TSyncResult failure = result;
    bool kiss = false;
    uint64_t last_start = 0;
    for (int i = 0; i < samples_wanted; ++i) {
      if (i > 0) {
        // NTP servers enforce a guard time between a client's queries.
        const uint64_t now = network_.MonotonicMilliseconds();
        const uint64_t due = last_start + kSampleSpacingMs;
        if (now < due && pause_ms_) pause_ms_(static_cast<int>(due - now));
      }
      last_start = network_.MonotonicMilliseconds();

      // A client of its own for each sample: a fresh socket and nonce, and
      // the literal address, so nothing resolves the name again.
      TIdSNTP client(network_, clock_, privilege_);
      client.Host = result.Address;
      client.Port = job.Port;
      client.ReceiveTimeout = job.TimeoutMs;
      if (limits_.DeadlineMs != 0) {
        const uint64_t now = network_.MonotonicMilliseconds();
        if (now >= limits_.DeadlineMs) {
          failure.Outcome = TSyncOutcome::NoReply;
          break;
        }
        const uint64_t asked = job.TimeoutMs > 0 ? static_cast<uint64_t>(job.TimeoutMs) : 1000;
        client.ReceiveTimeout = static_cast<int>(std::min(asked, limits_.DeadlineMs - now));
      }
      if (limits_.Steps.ClockFloor != 0) client.NotBefore = UtcTicksToNtp(limits_.Steps.ClockFloor);
      try {
        client.QueryTime();
      } catch (const EIdSocketError& e) {
        failure.Outcome = TSyncOutcome::NetworkError;
        failure.ErrorText = e.Message();
        break;
      }
      if (client.LastOutcome() == TQueryOutcome::Usable) {
        // A negative round trip can only be the clock readings' own error.
        const TSample sample {client.Precise.OffsetSeconds, std::max(0.0, client.Precise.DelaySeconds),
                              client.TransmitTimestamp};
        ++samples;
        if (!best || sample.DelaySeconds < best->DelaySeconds) best = sample;
        // The least round trip bounds the offset's error best (RFC 4330
        // section 5); one already this small leaves nothing to gain.
        if (sample.DelaySeconds <= kGoodEnoughDelaySeconds) break;
        continue;
      }
      if (client.LastOutcome() == TQueryOutcome::NoReply) {
        failure.Outcome = TSyncOutcome::NoReply;
      } else if (client.LastOutcome() == TQueryOutcome::ShortReply) {
        failure.Outcome = TSyncOutcome::UnusableReply;
        failure.ErrorText = "short reply: fewer than 48 bytes";
      } else if (client.LastVerdict() == TReplyVerdict::KissOfDeath) {
        failure.Outcome = TSyncOutcome::KissOfDeath;
        failure.KissCode = client.LastKissCode();
        kiss = true;
      } else {
        failure.Outcome = TSyncOutcome::UnusableReply;
        failure.Verdict = client.LastVerdict();
      }
      // A silent or unusable sample ends the sampling; what came before stands.
      break;
    }

    // A kiss ends the server's part, samples or not: it asked to be left alone.
    if (kiss) return failure;
    if (!best) {
      result = failure;
      continue;
    }

    result.Outcome = TSyncOutcome::Measured;
    result.OffsetSeconds = best->OffsetSeconds;
    result.DelaySeconds = best->DelaySeconds;
    result.ServerTime = best->ServerTime;
    result.Samples = samples;
    result.ErrorText.clear();
    if (!WithinBound(best->OffsetSeconds, limits_.MaxCorrectionSeconds)) {
      result.Outcome = TSyncOutcome::CorrectionRefused;
      return result;
    }
    if (!job.SetClock) return result;
    // The clock is read once: for the rules (is it before the build?) and
    // for the time to set, the time now plus the offset: the best sample may
    // be seconds old, and the server's hold time is part of what the offset measured.
    const platform::TUtcTicks now_utc = clock_.ReadPreciseUtc();
    if (agreement.Decide(limits_.Steps, SourceOf(result.Address, job.Port), best->OffsetSeconds, now_utc,
                         !job.ConfirmOnly) == TStepDecision::NeedsAgreement) {
      result.Outcome = TSyncOutcome::CorrectionRefused;
      result.Unconfirmed = true;
      if (!held) held = result;
      if (job.ConfirmOnly) break;
      continue;
    }
    std::unique_lock<std::mutex> one_set_at_a_time;
    if (limits_.SetLock != nullptr) one_set_at_a_time = std::unique_lock<std::mutex>(*limits_.SetLock);
    // Asked and told under the same lock as the set, so two exchanges cannot both pass it.
    if (limits_.StepBudget != nullptr && !limits_.StepBudget->Allows(best->OffsetSeconds)) {
      result.Outcome = TSyncOutcome::StepBudgetRefused;
      return result;
    }
    const TLocalDateTime now = UtcTicksToLocalTime(now_utc, clock_);
    const TLocalDateTime target = now + best->OffsetSeconds / kSecondsPerDay;
    const bool set = SetLocalClock(target, clock_, privilege_);
    result.Outcome = set ? TSyncOutcome::Set : TSyncOutcome::ClockNotSet;
    result.Unconfirmed = false;
    if (set) {
      if (limits_.StepBudget != nullptr) limits_.StepBudget->Spend(best->OffsetSeconds);
      result.ClockBefore = now;
      result.ClockAfter = target;
    }
    return result;
  }
  if (held) return *held;
  return result;
}

}  // namespace horalink::sync
