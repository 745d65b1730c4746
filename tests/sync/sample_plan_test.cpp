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
      {0, 8},          // daily or at logon: no period
      {-1, 8},
      {1000, 1},       // shorter than the floor: still one
      {15000, 1},
      {29999, 1},
      {30000, 2},
      {45000, 3},
      {60000, 4},
      {119999, 7},
      {120000, 8},
      {3600000, 8},    // hourly
      {86400000, 8},
  };
  for (const TCase& c : cases) EXPECT_EQ(SamplesForPeriod(c.PeriodMs), c.Samples) << c.PeriodMs;
}

}  // namespace
}  // namespace horalink::sync
