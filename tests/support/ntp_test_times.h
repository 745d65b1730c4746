// Fixed times for SNTP tests: a noon whose NTP seconds are whole, the
// timestamp words a scripted server stamps around it, the worked example's server.
#pragma once

#include <cmath>
#include <cstdint>

#include "platform/date_time.h"
#include "support/scripted_sntp_server.h"

namespace horalink::testing {

constexpr double kSecondsPerDay = 86400.0;
// 2026-06-15 12:00:00.000 local; with offset 0 its NTP seconds are whole.
constexpr TLocalDateTime kNoon = 46188.5;

// NTP seconds since 1900 of a day count, with offset 0.
inline uint32_t NtpSecondsOf(TLocalDateTime value) {
  return static_cast<uint32_t>(std::llround((value - 2.0) * kSecondsPerDay));
}
// The first fraction word that reads as this many milliseconds.
inline uint32_t FractionForMs(int ms) { return static_cast<uint32_t>(std::ceil(ms * 4294967297.0 / 1000.0)); }

// The server of the worked example: it stamps the request's arrival
// 10.050 s and the reply's departure 10.060 s after kNoon, server time.
inline TScriptedReply WorkedExampleReply() {
  TScriptedReply reply;
  reply.Receive = TScriptedTimestamp {NtpSecondsOf(kNoon) + 10, FractionForMs(50)};
  reply.Transmit = TScriptedTimestamp {NtpSecondsOf(kNoon) + 10, FractionForMs(60)};
  return reply;
}

}  // namespace horalink::testing
