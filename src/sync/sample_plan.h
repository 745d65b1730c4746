// How many exchanges one attempt makes with a server, and how far apart.
#pragma once

#include "platform/time_server_rules.h"

namespace horalink::sync {

// The most exchanges with one server in one attempt: a scheduled attempt
// (hourly, daily, at logon) and horalink-sync take this many unless the
// samples settle the offset sooner.
inline constexpr int kMaxSamples = 8;
// The most a manual attempt takes, made while a person waits at the
// button: three spacings, about six seconds when the server answers.
inline constexpr int kManualSamples = 4;
// No two exchanges with a server start closer than this: NTP servers
// enforce such a guard time and answer faster bursts with a rate kiss.
inline constexpr int kSampleSpacingMs = 2000;
// On average no more than one exchange per this many seconds with a server,
// however short the schedule's period.
using platform::kMinSecondsPerExchange;

// The most addresses of one name tried in one attempt, so that an
// attempt's length has a bound whatever the name resolves to.
inline constexpr int kMaxAddressesPerServer = 3;

// The samples an attempt may take when attempts come every period_ms
// (0 or less: no period, an attempt daily or at logon): kMaxSamples, fewer when
// the period would otherwise average more than one exchange per
// kMinSecondsPerExchange; at least one.
int SamplesForPeriod(long long period_ms);

}  // namespace horalink::sync
