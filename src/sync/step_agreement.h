// When one synchronisation may step the clock: small corrections at once, a large one only when another entry of the list agrees or the clock reads before this program's build.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/network.h"
#include "platform/system_clock.h"

namespace horalink::sync {

// The largest correction one server may make alone, unless a setting says otherwise.
inline constexpr uint32_t kDefaultMaxUnconfirmedCorrectionSeconds = 600;
// Two measurements agree when their offsets are at most this far apart.
inline constexpr double kAgreementSeconds = 1.0;

struct TStepRules {
  // The largest correction one source may make alone, in seconds; 0: any.
  uint32_t MaxUnconfirmedSeconds = kDefaultMaxUnconfirmedCorrectionSeconds;
  // The earliest time a correct clock can read, UTC: this program's build
  // time (BuildTimeFloor); 0: none.
  platform::TUtcTicks ClockFloor = 0;
};

// This program's build time as a clock reading: no correct clock reads earlier.
platform::TUtcTicks BuildTimeFloor();

// True when the clock, reading local_now, is before rules.ClockFloor and the
// time offset_seconds corrects it to is not: the clock is certainly wrong (a
// dead battery), and one server may set it.
bool IsFloorStep(const TStepRules& rules, platform::TUtcTicks local_now, double offset_seconds);

// True when a and b are one entry of a server list: the same text but for
// ASCII case, the brackets of an IPv6 literal and a name's final dot.
bool SameEntry(std::string_view a, std::string_view b);

// Where a measurement came from: the entry of a list that was asked (a name
// or an address, as written) and the address its reply came from.
struct TSource {
  std::string_view Entry;
  platform::TIpAddress Address;
};

enum class TStepDecision {
  Step,            // the correction may be made from this measurement now
  NeedsAgreement,  // too large to make from one source, and none agrees yet
};

// The measurements of one synchronisation (every entry it asks), each with
// its source and best offset. A second source is another entry (SameEntry
// false) whose reply came from another address: the addresses of one name
// are one source, since whoever answers for the name answers for them all
// (a dual-stack host, or a DNS answer with two addresses of one party), and
// two entries of one address are one source. One per synchronisation; not
// shared between threads.
class TStepAgreement {
 public:
  // The decision by rules on source's offset, the local clock reading local_now.
  // A primary measurement steps when it is within MaxUnconfirmedSeconds;
  // when IsFloorStep; or when an earlier measurement of a second source was
  // within kAgreementSeconds of it. Else it is kept for later ones to agree
  // with. A confirming measurement (primary false: a server the caller did
  // not name, asked only to confirm) steps only when it agrees with a kept
  // primary one of a second source, and is not kept.
  TStepDecision Decide(const TStepRules& rules, const TSource& source, double offset_seconds,
                       platform::TUtcTicks local_now, bool primary = true);

 private:
  struct TCandidate {
    std::string Entry;
    platform::TIpAddress Address;
    double OffsetSeconds = 0;
    bool Primary = true;
  };
  bool Agrees(const TSource& source, double offset_seconds, bool primary_only) const;

  std::vector<TCandidate> candidates_;
};

}  // namespace horalink::sync
