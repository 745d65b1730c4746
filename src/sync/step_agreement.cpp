// The rules for large corrections: a second source's agreement, or a clock before the build time.
#include "sync/step_agreement.h"

#include <algorithm>
#include <cmath>

#include "platform/ascii_case.h"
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

// The entry as compared: without the brackets of an IPv6 literal, or a name's final dot.
std::string_view Bare(std::string_view entry) {
  if (entry.size() >= 2 && entry.front() == '[' && entry.back() == ']') return entry.substr(1, entry.size() - 2);
  if (entry.size() >= 2 && entry.back() == '.') return entry.substr(0, entry.size() - 1);
  return entry;
}

// The address as a host answers on it: an IPv4-mapped IPv6 address
// (::ffff:a.b.c.d) is the IPv4 address it carries.
platform::TIpAddress HostAddress(const platform::TIpAddress& address) {
  if (address.Family != platform::TAddressFamily::IPv6) return address;
  const auto& b = address.Bytes;
  const bool mapped = std::all_of(b.begin(), b.begin() + 10, [](uint8_t x) { return x == 0; }) && b[10] == 0xFF &&
                      b[11] == 0xFF;
  if (!mapped) return address;
  return platform::IPv4Address(uint32_t {b[12]} << 24 | uint32_t {b[13]} << 16 | uint32_t {b[14]} << 8 | b[15]);
}

}  // namespace

platform::TUtcTicks BuildTimeFloor() {
  return (product::kBuildUnixSeconds + kUnixEpochSecondsAfter1601) * platform::kTicksPerSecond;
}

bool IsFloorStep(const TStepRules& rules, platform::TUtcTicks local_now, double offset_seconds) {
  if (rules.ClockFloor == 0 || local_now >= rules.ClockFloor || !std::isfinite(offset_seconds)) return false;
  // The reply itself was checked against the floor; the time it corrects to
  // must not be before it either.
  const double corrected = static_cast<double>(local_now) + offset_seconds * platform::kTicksPerSecond;
  return corrected >= static_cast<double>(rules.ClockFloor);
}

bool SameEntry(std::string_view a, std::string_view b) { return platform::SameIgnoringAsciiCase(Bare(a), Bare(b)); }

bool TStepAgreement::Agrees(const TSource& source, double offset_seconds, bool primary_only) const {
  const platform::TIpAddress address = HostAddress(source.Address);
  return std::any_of(candidates_.begin(), candidates_.end(), [&](const TCandidate& c) {
    return !SameEntry(c.Entry, source.Entry) && HostAddress(c.Address) != address && (c.Primary || !primary_only) &&
           std::fabs(c.OffsetSeconds - offset_seconds) <= kAgreementSeconds;
  });
}

TStepDecision TStepAgreement::Decide(const TStepRules& rules, const TSource& source, double offset_seconds,
                                     platform::TUtcTicks local_now, bool primary) {
  if (!primary) return Agrees(source, offset_seconds, true) ? TStepDecision::Step : TStepDecision::NeedsAgreement;
  if (rules.MaxUnconfirmedSeconds == 0 || Within(offset_seconds, rules.MaxUnconfirmedSeconds)) {
    return TStepDecision::Step;
  }
  if (IsFloorStep(rules, local_now, offset_seconds)) return TStepDecision::Step;
  if (Agrees(source, offset_seconds, false)) return TStepDecision::Step;
  candidates_.push_back({std::string(source.Entry), source.Address, offset_seconds, true});
  return TStepDecision::NeedsAgreement;
}

}  // namespace horalink::sync
