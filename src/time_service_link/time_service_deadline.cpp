// The programs' wait for the time service's reply.
#include "time_service_link/time_service_deadline.h"

#include <algorithm>

#include "sync/sample_plan.h"
#include "time_service_link/time_service_protocol.h"

namespace horalink::time_service_link {
namespace {

// The service's capped wait for the name's lookup, and 5 s for a free pipe
// instance and reading the request.
constexpr int64_t kOverheadMs = kServiceMaxLookupMs + 5000;

}  // namespace

int ServiceReplyWaitMs(int asked_ms) {
  if (asked_ms <= 0) return kDefaultExchangeWaitMs;
  return std::clamp(asked_ms, kServiceMinReplyWaitMs, kServiceMaxReplyWaitMs);
}

int64_t TimeServiceExchangeMs(int timeout_ms, int samples) {
  // The service never waits longer than its own cap for a reply, whatever
  // the caller's timeout: the program's wait (a timeout of weeks written in
  // Settings.ini) is bounded by that.
  const int64_t reply_wait = ServiceReplyWaitMs(timeout_ms);
  const int64_t taken = std::clamp(samples, 1, sync::kMaxSamples);
  // Every address but the last may be silent before one answers, and each
  // further sample may be waited for in full.
  return reply_wait * (kServiceMaxAddresses + taken - 1) + int64_t {sync::kSampleSpacingMs} * (taken - 1);
}

int64_t TimeServiceReplyDeadlineMs(int timeout_ms, int samples) {
  // The exchange this request may be handed instead may have asked more
  // samples and a longer wait than this one.
  const int64_t longest_other = TimeServiceExchangeMs(kServiceMaxReplyWaitMs, sync::kMaxSamples);
  return TimeServiceExchangeMs(timeout_ms, samples) + longest_other + kOverheadMs;
}

}  // namespace horalink::time_service_link
