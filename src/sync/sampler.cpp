// Exchanges with one address over TIdSNTP, spaced and bounded, and the best of their samples.
#include "sync/sampler.h"

#include <algorithm>

#include "platform/exception.h"
#include "sntp/sntp_client.h"
#include "sync/offset_estimate.h"
#include "sync/sample_plan.h"

namespace horalink::sync {
namespace {

std::vector<TOffsetSample> OffsetSamplesOf(const std::vector<TSample>& samples) {
  std::vector<TOffsetSample> figures;
  figures.reserve(samples.size());
  for (const TSample& s : samples) figures.push_back({s.OffsetSeconds, s.DelaySeconds, s.TakenMs});
  return figures;
}

}  // namespace

TSampler::TSampler(platform::INetwork& network, platform::ISystemClock& clock, std::function<void(int)> pause_ms,
                   TSamplingLimits limits)
    : network_(network), clock_(clock), pause_ms_(std::move(pause_ms)), limits_(limits) {}

std::vector<platform::TIpAddress> TSampler::Resolve(const std::string& server) {
  std::vector<platform::TIpAddress> addresses = network_.Resolve(server);
  if (addresses.size() > static_cast<size_t>(kMaxAddressesPerServer)) addresses.resize(kMaxAddressesPerServer);
  return addresses;
}

TSampling TSampler::Sample(const platform::TIpAddress& address, int port, int timeout_ms, int max_samples) {
  TSampling sampling;
  const std::string host = platform::FormatAddress(address);
  uint64_t last_start = 0;
  for (int i = 0; i < max_samples; ++i) {
    if (i > 0) {
      // NTP servers enforce a guard time between a client's queries.
      const uint64_t now = network_.MonotonicMilliseconds();
      const uint64_t due = last_start + kSampleSpacingMs;
      if (now < due && pause_ms_) pause_ms_(static_cast<int>(due - now));
    }
    last_start = network_.MonotonicMilliseconds();

    // A client of its own for each sample: a fresh socket and nonce, and
    // the literal address, so nothing resolves the name again.
    TIdSNTP client(network_, clock_);
    client.Host = host;
    client.Port = port;
    client.ReceiveTimeout = timeout_ms;
    if (limits_.DeadlineMs != 0) {
      const uint64_t now = network_.MonotonicMilliseconds();
      if (now >= limits_.DeadlineMs) {
        sampling.Ending = TSyncOutcome::NoReply;
        break;
      }
      const uint64_t asked = timeout_ms > 0 ? static_cast<uint64_t>(timeout_ms) : 1000;
      client.ReceiveTimeout = static_cast<int>(std::min(asked, limits_.DeadlineMs - now));
    }
    if (limits_.ClockFloor != 0) client.NotBefore = UtcTicksToNtp(limits_.ClockFloor);
    try {
      client.QueryTime();
    } catch (const EIdSocketError& e) {
      sampling.Ending = TSyncOutcome::NetworkError;
      sampling.ErrorText = e.Message();
      break;
    }
    if (client.LastOutcome() == TQueryOutcome::Usable) {
      // A negative round trip can only be the clock readings' own error.
      const TSample sample {client.Precise.OffsetSeconds, std::max(0.0, client.Precise.DelaySeconds),
                            client.TransmitTimestamp, last_start};
      sampling.Samples.push_back(sample);
      // Offsets already pinned finer than the clock is set leave nothing to gain.
      if (EstimateSettled(OffsetSamplesOf(sampling.Samples))) break;
      continue;
    }
    if (client.LastOutcome() == TQueryOutcome::NoReply) {
      sampling.Ending = TSyncOutcome::NoReply;
    } else if (client.LastOutcome() == TQueryOutcome::ShortReply) {
      sampling.Ending = TSyncOutcome::UnusableReply;
      sampling.ErrorText = "short reply: fewer than 48 bytes";
    } else if (client.LastVerdict() == TReplyVerdict::KissOfDeath) {
      sampling.Ending = TSyncOutcome::KissOfDeath;
      sampling.KissCode = client.LastKissCode();
    } else {
      sampling.Ending = TSyncOutcome::UnusableReply;
      sampling.Verdict = client.LastVerdict();
    }
    // A silent or unusable sample ends the sampling; what came before stands.
    break;
  }
  return sampling;
}

std::optional<TSample> BestEstimate(const std::vector<TSample>& samples) {
  const std::optional<TOffsetEstimate> estimate = EstimateOffset(OffsetSamplesOf(samples));
  if (!estimate) return std::nullopt;
  TSample best = samples[estimate->LeastDelayIndex];
  best.OffsetSeconds = estimate->OffsetSeconds;
  return best;
}

}  // namespace horalink::sync
