// The clock's offset estimated from one address's samples, and whether a further sample could still improve it.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

namespace horalink::sync {

// One usable reply's figures, as the estimate needs them.
struct TOffsetSample {
  double OffsetSeconds = 0;
  double DelaySeconds = 0;  // never negative
  uint64_t TakenMs = 0;     // a steady millisecond count at the exchange's start
};

// The clock is set to within this (see TClockStepper): an estimate known
// to this bound cannot be bettered by the set.
inline constexpr double kSetResolutionSeconds = 0.0001;
// What one clock reading may be off by, on either side (ours or the server's).
inline constexpr double kReadingPrecisionSeconds = 0.000001;
// How fast a measurement grows stale: the largest frequency error NTP allows
// a clock (15 parts per million, the growth of its dispersion, RFC 5905).
inline constexpr double kStalenessPerSecond = 0.000015;

// Samples whose common interval is this narrow come from a path with no
// jitter worth correcting: the least round trip's offset counts.
inline constexpr double kQuietPathSeconds = 0.0005;

struct TOffsetEstimate {
  double OffsetSeconds = 0;
  // The least round trip among the samples the estimate kept.
  double DelaySeconds = 0;
  // The index of that sample in the samples given.
  size_t LeastDelayIndex = 0;
  // How wide the interval is that every kept sample allows the offset to
  // be in: the estimate's error is no larger; infinity when there is no
  // such interval (the samples disagree and only the least round trip counts).
  double BoundSeconds = 0;
  int Kept = 0;  // the samples the estimate rests on
};

// The offset from an address's samples; nothing without samples.
//
// Each sample says the offset lies within half its round trip of its
// measured offset (both halves of the trip unknown, neither negative);
// the interval widens by the readings' precision and, for older samples,
// by how far a clock may drift since. The interval where most samples
// overlap is where the offset is; a sample outside it (a wild one) is
// left out, and with no majority the least round trip alone counts. Inside
// the kept samples' common interval [low, high] the offset is the middle of
// the two ends' own estimates: the lower end is the largest "offset less
// half the round trip" of the samples, and falls short of the truth by the
// least delay added on the way back, the upper end likewise by the least
// delay added on the way out. Each end is pushed out by its gap to the next
// sample's (the truncation-point estimate of Robson and Whitlock: the
// extreme of a sample is as far from the distribution's end as from the
// next value), and the result kept within [low, high]. When [low, high] is
// within kQuietPathSeconds, the least round trip's offset (within it) counts.
std::optional<TOffsetEstimate> EstimateOffset(const std::vector<TOffsetSample>& samples);

// True when no further sample can improve the estimate at the resolution
// of the set: the kept samples already pin the offset within kSetResolutionSeconds.
bool EstimateSettled(const std::vector<TOffsetSample>& samples);

}  // namespace horalink::sync
