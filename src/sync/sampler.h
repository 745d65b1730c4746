// Samples of one server's clock: its name resolved, and up to a few exchanges with one address, no right to set the clock needed.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/date_time.h"
#include "platform/network.h"
#include "platform/system_clock.h"
#include "sntp/sntp_exchange.h"
#include "sync/sync_outcome.h"

namespace horalink::sync {

// One usable reply's figures.
struct TSample {
  double OffsetSeconds = 0;
  double DelaySeconds = 0;       // never negative
  TLocalDateTime ServerTime = 0;  // the server's transmit time, local
  uint64_t TakenMs = 0;           // the network's steady millisecond count at the exchange's start
};

// What the exchanges with one address gave.
struct TSampling {
  std::vector<TSample> Samples;  // the usable ones, in the order taken
  // What ended the sampling before it had all it asked for: NoReply (no
  // reply, or no time left), UnusableReply (Verdict, or ErrorText for a
  // short reply), KissOfDeath (KissCode) or NetworkError (ErrorText);
  // Measured when nothing did.
  TSyncOutcome Ending = TSyncOutcome::Measured;
  TReplyVerdict Verdict = TReplyVerdict::Usable;
  std::string KissCode;
  std::string ErrorText;
};

struct TSamplingLimits {
  // A steady millisecond count (the network's) after which no exchange
  // starts, and at which each wait for a reply is cut short; 0: none.
  uint64_t DeadlineMs = 0;
  // A reply sent before this time is unusable (the build-time floor); 0: none.
  platform::TUtcTicks ClockFloor = 0;
};

class TSampler {
 public:
  // pause_ms waits between samples (a test's virtual time in tests).
  TSampler(platform::INetwork& network, platform::ISystemClock& clock, std::function<void(int)> pause_ms,
           TSamplingLimits limits = {});

  // The addresses server (a name or address literal) stands for, the first
  // kMaxAddressesPerServer of them; the transport's error when it does not resolve.
  std::vector<platform::TIpAddress> Resolve(const std::string& server);

  // Up to max_samples exchanges with address:port, each a fresh client,
  // started at least kSampleSpacingMs apart; timeout_ms is each wait (0 or
  // less: one second). Stops early once the samples pin the offset within
  // the set's resolution (EstimateSettled: a further sample could not
  // improve what is set), and at the first exchange that fails, keeping
  // the samples taken before it. Transport errors come back as NetworkError.
  TSampling Sample(const platform::TIpAddress& address, int port, int timeout_ms, int max_samples);

 private:
  platform::INetwork& network_;
  platform::ISystemClock& clock_;
  std::function<void(int)> pause_ms_;
  TSamplingLimits limits_;
};

// The estimate of the clock's offset from one address's samples
// (EstimateOffset): the estimated offset, with the least round trip and the
// server time of the sample that had it; nothing without samples.
std::optional<TSample> BestEstimate(const std::vector<TSample>& samples);

}  // namespace horalink::sync
