// How many samples an attempt takes for a schedule's period.
#include <gtest/gtest.h>

#include "sync/sample_plan.h"

namespace horalink::sync {
namespace {

TEST(SamplePlan, NeverMoreThanOneExchangePerFifteenSecondsOnAverage) {
  struct TCase {
    long long PeriodMs;
    int Samples;
  };
  const TCase cases[] = {
      {0, 4},          // a manual attempt
      {-1, 4},
      {1000, 1},       // shorter than the floor: still one
      {15000, 1},
      {29999, 1},
      {30000, 2},
      {45000, 3},
      {60000, 4},
      {3600000, 4},    // hourly
      {86400000, 4},
  };
  for (const TCase& c : cases) EXPECT_EQ(SamplesForPeriod(c.PeriodMs), c.Samples) << c.PeriodMs;
}

}  // namespace
}  // namespace horalink::sync
