// The offset estimate from a set of samples: the interval most of them allow, and the middle of its two ends' estimates.
//
// Why this estimate. The least round trip alone (RFC 4330's advice, and NTP's
// clock filter, which keeps the least-delay sample of its last eight) leaves
// half the extra delay of that one sample in the offset. Huff-n'-puff corrects
// by the excess over the path's least delay seen over hours, and needs the
// clock already near the right time to tell which way the excess lies: an
// attempt that steps a clock once has neither. A median of the least-delay
// samples narrows symmetric jitter but keeps the bias of jitter on one side.
// Each sample, though, bounds the offset to within half its round trip, and
// the two ends of that bound are hurt by one direction of the path each: the
// lower end by delay on the way back, the upper by delay on the way out. The
// samples' common interval therefore takes the least excess of each
// direction from whichever sample had it, and when one direction is quiet
// its end is nearly exact. What is left, the least excess on the busy side,
// is estimated from the gap to the next sample's end and taken away.
#include "sync/offset_estimate.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace horalink::sync {
namespace {

struct TInterval {
  double Low = 0;
  double High = 0;
};

// Each sample's interval, widened by the readings' precision and, for a
// sample older than the last, by the drift a clock may have made since.
std::vector<TInterval> IntervalsOf(const std::vector<TOffsetSample>& samples) {
  uint64_t last = 0;
  for (const TOffsetSample& s : samples) last = std::max(last, s.TakenMs);
  std::vector<TInterval> intervals;
  intervals.reserve(samples.size());
  for (const TOffsetSample& s : samples) {
    const double age_seconds = static_cast<double>(last - s.TakenMs) / 1000.0;
    const double widen = kReadingPrecisionSeconds + kStalenessPerSecond * age_seconds;
    const double half = std::max(0.0, s.DelaySeconds) / 2 + widen;
    intervals.push_back({s.OffsetSeconds - half, s.OffsetSeconds + half});
  }
  return intervals;
}

// The first stretch covered by the most intervals (Marzullo's sweep), and how many cover it.
struct TOverlap {
  TInterval Region;
  int Count = 0;
};

TOverlap MostCovered(const std::vector<TInterval>& intervals) {
  // An interval's start sorts before another's end at the same point, so
  // intervals that only touch still overlap.
  std::vector<std::pair<double, int>> edges;
  edges.reserve(intervals.size() * 2);
  for (const TInterval& i : intervals) {
    edges.emplace_back(i.Low, -1);
    edges.emplace_back(i.High, +1);
  }
  std::sort(edges.begin(), edges.end());
  TOverlap best;
  int count = 0;
  for (size_t k = 0; k < edges.size(); ++k) {
    if (edges[k].second < 0) {
      ++count;
      if (count > best.Count) {
        best.Count = count;
        best.Region.Low = edges[k].first;
        // The next edge is an end: the stretch closes there.
        best.Region.High = edges[k + 1].first;
      }
    } else {
      --count;
    }
  }
  return best;
}

size_t LeastDelayOf(const std::vector<TOffsetSample>& samples, const std::vector<size_t>& among) {
  size_t least = among.front();
  for (size_t k : among) {
    if (samples[k].DelaySeconds < samples[least].DelaySeconds) least = k;
  }
  return least;
}

}  // namespace

std::optional<TOffsetEstimate> EstimateOffset(const std::vector<TOffsetSample>& given) {
  // A figure that is not a number bounds nothing: such a sample takes no part.
  std::vector<size_t> index;
  std::vector<TOffsetSample> samples;
  for (size_t k = 0; k < given.size(); ++k) {
    if (std::isfinite(given[k].OffsetSeconds) && std::isfinite(given[k].DelaySeconds)) {
      index.push_back(k);
      samples.push_back(given[k]);
    }
  }
  if (samples.empty()) return std::nullopt;

  const std::vector<TInterval> intervals = IntervalsOf(samples);
  const TOverlap overlap = MostCovered(intervals);
  TOffsetEstimate estimate;

  // No majority agrees: nothing says which samples are wild, and the least
  // round trip is the one with the least room for error.
  if (overlap.Count * 2 <= static_cast<int>(samples.size()) && samples.size() > 1) {
    std::vector<size_t> all(samples.size());
    for (size_t k = 0; k < all.size(); ++k) all[k] = k;
    const size_t least = LeastDelayOf(samples, all);
    estimate.LeastDelayIndex = index[least];
    estimate.OffsetSeconds = samples[least].OffsetSeconds;
    estimate.DelaySeconds = samples[least].DelaySeconds;
    estimate.BoundSeconds = std::numeric_limits<double>::infinity();
    estimate.Kept = 1;
    return estimate;
  }

  // The samples that allow the majority's stretch; the others are wild.
  std::vector<size_t> kept;
  for (size_t k = 0; k < intervals.size(); ++k) {
    if (intervals[k].Low <= overlap.Region.Low && intervals[k].High >= overlap.Region.High) kept.push_back(k);
  }
  // The common interval, widened as each sample may be off; and the ends
  // as measured, for estimating where each end truly lies.
  double low = -std::numeric_limits<double>::infinity(), high = std::numeric_limits<double>::infinity();
  std::vector<double> lows, highs;
  for (size_t k : kept) {
    low = std::max(low, intervals[k].Low);
    high = std::min(high, intervals[k].High);
    lows.push_back(samples[k].OffsetSeconds - samples[k].DelaySeconds / 2);
    highs.push_back(samples[k].OffsetSeconds + samples[k].DelaySeconds / 2);
  }
  std::sort(lows.begin(), lows.end(), std::greater<>());
  std::sort(highs.begin(), highs.end());

  const size_t least = LeastDelayOf(samples, kept);
  double offset = (low + high) / 2;
  if (high - low <= kQuietPathSeconds) {
    // A path this quiet shows no jitter to take away: the gaps between the
    // ends are the server's and our own scheduling, and pushing by them
    // only adds their noise. The least round trip is then the better guess.
    offset = std::clamp(samples[least].OffsetSeconds, low, high);
  } else if (kept.size() >= 3) {
    // Each end pushed out by its gap to the next one: the truth lies beyond
    // the extreme about as far as the extreme lies beyond its neighbour.
    const double low_end = lows[0] + (lows[0] - lows[1]);
    const double high_end = highs[0] - (highs[1] - highs[0]);
    offset = std::clamp((low_end + high_end) / 2, low, high);
  }
  estimate.OffsetSeconds = offset;
  estimate.LeastDelayIndex = index[least];
  estimate.DelaySeconds = samples[least].DelaySeconds;
  estimate.BoundSeconds = high - low;
  estimate.Kept = static_cast<int>(kept.size());
  return estimate;
}

bool EstimateSettled(const std::vector<TOffsetSample>& samples) {
  const std::optional<TOffsetEstimate> estimate = EstimateOffset(samples);
  return estimate && estimate->BoundSeconds <= kSetResolutionSeconds;
}

}  // namespace horalink::sync
