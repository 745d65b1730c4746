// The offset estimate on tables of samples: jitter both ways, one way each way, a clean path, a delay that steps up, a wild sample.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "sync/offset_estimate.h"

namespace horalink::sync {
namespace {

constexpr double kTruth = 0.25;  // the server's clock ahead of ours, seconds

// Samples two seconds apart over a path of base_ms each way, with extra
// delays (ms) out and back: each reads the truth plus half the difference.
std::vector<TOffsetSample> Path(const std::vector<double>& out_ms, const std::vector<double>& back_ms,
                                double base_ms = 2.0, uint64_t first_ms = 0) {
  std::vector<TOffsetSample> samples;
  for (size_t i = 0; i < out_ms.size(); ++i) {
    const double out = out_ms[i] / 1000, back = back_ms[i] / 1000;
    samples.push_back({kTruth + (out - back) / 2, 2 * base_ms / 1000 + out + back, first_ms + 2000 * i});
  }
  return samples;
}

std::vector<TOffsetSample> Joined(std::vector<TOffsetSample> a, const std::vector<TOffsetSample>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

std::vector<TOffsetSample> WithWildSample() {
  std::vector<TOffsetSample> samples = Path({2, 1, 3, 1.5, 2.5, 0.8, 1.2, 2}, {1.5, 2, 0.9, 3, 1, 2.2, 1.8, 1.1});
  // A server that answered once 50 ms off, over the quickest trip of all.
  samples[3].OffsetSeconds = kTruth + 0.050;
  samples[3].DelaySeconds = 0.0015;
  return samples;
}

double LeastRoundTripOffset(const std::vector<TOffsetSample>& samples) {
  const TOffsetSample* least = &samples.front();
  for (const TOffsetSample& s : samples) {
    if (s.DelaySeconds < least->DelaySeconds) least = &s;
  }
  return least->OffsetSeconds;
}

TEST(OffsetEstimate, IsCloserThanTheLeastRoundTripOnEveryKindOfPath) {
  const std::vector<double> quiet = {0.02, 0.01, 0.03, 0.0, 0.02, 0.01, 0.04, 0.02};
  const std::vector<double> busy = {12, 3.1, 25, 4.5, 18, 9, 30, 7};
  const std::vector<double> a = {0.3, 0.1, 0.5, 0.2}, b = {0.2, 0.4, 0.1, 0.3};
  struct TCase {
    const char* Name;
    std::vector<TOffsetSample> Samples;
    double MaxErrorMs;  // the least round trip alone is off by the figure in the comment
  };
  const TCase cases[] = {
      {"jitter both ways", Path({3, 0.5, 7, 1.2, 4, 2.5, 0.8, 6}, {1, 5, 0.7, 3, 2, 0.4, 4, 6}), 0.3},  // 1.05 ms
      {"jitter on the way back", Path(quiet, busy), 1.0},                                                // 1.55 ms
      {"jitter on the way out", Path(busy, quiet), 1.0},                                                 // 1.55 ms
      {"clean path", Path({0.005, 0, 0.01, 0.002}, {0, 0.004, 0.003, 0.01}, 0.05), 0.01},              // 0.005 ms
      // 4 ms round trips, then 40 ms ones: the quick ones still count.
      {"delay steps up in the middle", Joined(Path(a, b), Path(a, b, 20.0, 8000)), 0.1},                 // 0.05 ms
      {"one wild sample", WithWildSample(), 0.3},                                                        // 50 ms
  };
  for (const TCase& c : cases) {
    const auto estimate = EstimateOffset(c.Samples);
    ASSERT_TRUE(estimate) << c.Name;
    const double error_ms = (estimate->OffsetSeconds - kTruth) * 1000;
    EXPECT_LE(std::fabs(error_ms), c.MaxErrorMs) << c.Name;
    // The figures that go with it are the least round trip's.
    double least_delay = std::numeric_limits<double>::infinity();
    for (const TOffsetSample& s : c.Samples) least_delay = std::min(least_delay, s.DelaySeconds);
    if (std::string(c.Name) != "one wild sample") {
      EXPECT_DOUBLE_EQ(estimate->DelaySeconds, least_delay) << c.Name;
    }
  }
  // On the jittery paths the least round trip alone is clearly further off.
  for (const TCase& c : cases) {
    if (c.MaxErrorMs < 0.3) continue;
    EXPECT_GT(std::fabs(LeastRoundTripOffset(c.Samples) - kTruth) * 1000, c.MaxErrorMs) << c.Name;
  }
}

TEST(OffsetEstimate, LeavesOutAWildSampleAndFallsBackToTheLeastRoundTripWithoutAMajority) {
  const auto wild = EstimateOffset(WithWildSample());
  ASSERT_TRUE(wild);
  EXPECT_EQ(wild->Kept, 7);
  EXPECT_GT(wild->DelaySeconds, 0.0015);  // not the wild one's

  // Two samples that contradict each other: nothing says which is right.
  const std::vector<TOffsetSample> two = {{0.100, 0.004, 0}, {0.200, 0.002, 2000}};
  const auto split = EstimateOffset(two);
  ASSERT_TRUE(split);
  EXPECT_DOUBLE_EQ(split->OffsetSeconds, 0.200);
  EXPECT_TRUE(std::isinf(split->BoundSeconds));

  const auto one = EstimateOffset({{0.3, 0.010, 0}});
  ASSERT_TRUE(one);
  EXPECT_DOUBLE_EQ(one->OffsetSeconds, 0.3);
  EXPECT_FALSE(EstimateOffset({}));
  // A figure that is not a number never takes part in an interval.
  const auto nan = EstimateOffset({{std::nan(""), 0.001, 0}, {0.3, 0.010, 2000}});
  ASSERT_TRUE(nan);
  EXPECT_DOUBLE_EQ(nan->OffsetSeconds, 0.3);
}

TEST(OffsetEstimate, IsSettledOnlyWhenTheSamplesPinTheOffsetWithinTheSetsResolution) {
  struct TCase {
    const char* Name;
    std::vector<TOffsetSample> Samples;
    bool Settled;
  };
  const TCase cases[] = {
      {"one round trip of 50 us", {{0.5, 0.00005, 0}}, true},
      {"one round trip of 1 ms", {{0.5, 0.001, 0}}, false},
      {"two of 1 ms overlapping in 40 us", {{0.49952, 0.001, 0}, {0.50048, 0.001, 2000}}, true},
      // The same, but the first is a minute old: it may have drifted since.
      {"overlap lost to the older one's drift", {{0.49952, 0.001, 0}, {0.50048, 0.001, 60000}}, false},
      {"contradicting samples", {{0.1, 0.00005, 0}, {0.2, 0.00005, 2000}}, false},
  };
  for (const TCase& c : cases) EXPECT_EQ(EstimateSettled(c.Samples), c.Settled) << c.Name;
}

}  // namespace
}  // namespace horalink::sync
