// The rules for large corrections: a second source's agreement, or a clock before the build time.
#include "sync/step_agreement.h"

#include <algorithm>
#include <cmath>

#include "product/build_time.h"

namespace horalink::sync {
namespace {

// Seconds from 1601-01-01, where clock readings count from, to 1970-01-01.
constexpr int64_t kUnixEpochSecondsAfter1601 = 11644473600LL;

// True when a correction of offset_seconds is within max_seconds, taken to
// the millisecond the clock is set in. A figure that is not a number never is.
bool Within(double offset_seconds, uint32_t max_seconds) {
  return std::round(std::fabs(offset_seconds) * 1000.0) <= static_cast<double>(max_seconds) * 1000.0;
}

}  // namespace

platform::TUtcTicks BuildTimeFloor() {
  return (product::kBuildUnixSeconds + kUnixEpochSecondsAfter1601) * platform::kTicksPerSecond;
}

std::string SourceOf(std::string_view address, int port) {
  return std::string(address) + " port " + std::to_string(port);
}

bool TStepAgreement::Agrees(std::string_view source, double offset_seconds, bool primary_only) const {
  return std::any_of(candidates_.begin(), candidates_.end(), [&](const TCandidate& c) {
    return c.Source != source && (c.Primary || !primary_only) &&
           std::fabs(c.OffsetSeconds - offset_seconds) <= kAgreementSeconds;
  });
}

TStepDecision TStepAgreement::Decide(const TStepRules& rules, std::string_view source, double offset_seconds,
                                     platform::TUtcTicks local_now, bool primary) {
  if (!primary) return Agrees(source, offset_seconds, true) ? TStepDecision::Step : TStepDecision::NeedsAgreement;
  if (rules.MaxUnconfirmedSeconds == 0 || Within(offset_seconds, rules.MaxUnconfirmedSeconds)) {
    return TStepDecision::Step;
  }
  if (rules.ClockFloor != 0 && local_now < rules.ClockFloor && std::isfinite(offset_seconds)) {
    // The clock is certainly wrong; the reply itself was checked against the
    // floor, and the time it corrects to must not be before it either.
    const double corrected = static_cast<double>(local_now) + offset_seconds * platform::kTicksPerSecond;
    if (corrected >= static_cast<double>(rules.ClockFloor)) return TStepDecision::Step;
  }
  if (Agrees(source, offset_seconds, false)) return TStepDecision::Step;
  candidates_.push_back({std::string(source), offset_seconds, true});
  return TStepDecision::NeedsAgreement;
}

}  // namespace horalink::sync
