// When one synchronisation may step the clock: small corrections at once, a large one only when a second source agrees or the clock reads before this program's build.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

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

enum class TStepDecision {
  Step,            // the correction may be made from this measurement now
  NeedsAgreement,  // too large to make from one source, and none agrees yet
};

// The measurements of one synchronisation (every server and address it
// asks), each a source (address and port) and its best offset. One per
// synchronisation; not shared between threads.
class TStepAgreement {
 public:
  // The decision by rules on source's offset, the local clock reading local_now.
  // A primary measurement steps when it is within MaxUnconfirmedSeconds;
  // when the clock reads before the floor and the corrected time does not
  // (a dead battery: the one server may set it); or when an earlier source
  // other than this one measured within kAgreementSeconds of it. Else it is
  // kept for later ones to agree with. A confirming measurement (primary
  // false: a server the caller did not name, asked only to confirm) steps
  // only when it agrees with a kept primary one of another source, and is
  // not kept.
  TStepDecision Decide(const TStepRules& rules, std::string_view source, double offset_seconds,
                       platform::TUtcTicks local_now, bool primary = true);

 private:
  struct TCandidate {
    std::string Source;
    double OffsetSeconds = 0;
    bool Primary = true;
  };
  bool Agrees(std::string_view source, double offset_seconds, bool primary_only) const;

  std::vector<TCandidate> candidates_;
};

// The source text of an address and port, as the agreement tells them apart.
std::string SourceOf(std::string_view address, int port);

}  // namespace horalink::sync
