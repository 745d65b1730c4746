// The number of samples an attempt may take.
#include "sync/sample_plan.h"

#include <algorithm>

namespace horalink::sync {

int SamplesForPeriod(long long period_ms) {
  if (period_ms <= 0) return kMaxSamples;
  const long long allowed = period_ms / (kMinSecondsPerExchange * 1000LL);
  return static_cast<int>(std::clamp<long long>(allowed, 1, kMaxSamples));
}

}  // namespace horalink::sync
