// Fuzzes one SNTP exchange: any reply, any clock reading and time zone.
// No input may crash, hang, set the clock from an unusable reply, or get a
// verdict from the client other than the pure judge's.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/exception.h"
#include "sntp/ntp_timestamp.h"
#include "sntp/sntp_client.h"
#include "sntp/sntp_exchange.h"
#include "support/fake_system_clock.h"
#include "support/replay_network.h"

namespace {

using namespace horalink;

template <typename T>
T Take(const uint8_t*& data, size_t& size) {
  T value {};
  const size_t n = size < sizeof(T) ? size : sizeof(T);
  std::memcpy(&value, data, n);
  data += n;
  size -= n;
  return value;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const auto flags = Take<uint8_t>(data, size);
  testing::FakeSystemClock clock;
  clock.TimeZone.State = Take<uint8_t>(data, size) % 4;  // 3 is a failure
  clock.TimeZone.Bias = Take<int16_t>(data, size);
  clock.TimeZone.StandardBias = Take<int8_t>(data, size);
  clock.TimeZone.DaylightBias = Take<int8_t>(data, size);
  const double now = Take<double>(data, size);
  const double later = Take<double>(data, size);
  clock.Readings = {now, later};

  // Any day count converts without undefined behaviour.
  TNtpTimestamp ts;
  try {
    ts = LocalTimeToNtpTimestamp(now, clock);
    NtpTimestampToLocalTime(ts.Seconds, ts.Fraction, clock);
  } catch (const Exception&) {
  }
  NearestEra(now, later);
  RandomizeBelowMicrosecond(ts.Fraction, static_cast<uint32_t>(size));
  // The precise readings and timestamps convert and subtract without
  // undefined behaviour, whatever they hold.
  const auto ticks = clock.ReadPreciseUtc();
  clock.Readings = {now, later};
  const TNtpTime64 sent = UtcTicksToNtp(ticks);
  try {
    UtcTicksToLocalTime(ticks, clock);
    NtpTimestampToLocalTimePrecise(sent, clock);
  } catch (const Exception&) {
  }
  ComputePreciseOffsetAndDelay({sent, ~sent, sent * 3, static_cast<TNtpTime64>(size)});

  testing::ReplayNetwork network;
  network.Reply.assign(reinterpret_cast<const char*>(data), size);
  network.EchoOrigin = flags & 1;
  network.ReplyPort = (flags & 2) ? 124 : 123;  // a stranger's port must be ignored
  TIdSNTP client(network, clock, clock);
  client.Host = "127.0.0.1";
  client.ValidateStratum = !(flags & 4);
  bool set = false;
  try {
    set = client.SyncClock();
  } catch (const Exception&) {
    return 0;
  }
  // The client's verdict is the pure judge's on the reply it got and the request it sent.
  if (client.LastOutcome() == TQueryOutcome::Usable || client.LastOutcome() == TQueryOutcome::Unusable) {
    if (network.Requests.size() != 1 || network.Delivered.size() != 1) std::abort();
    TNTPGram request, reply;
    ReadGram(request, network.Requests[0]);
    ReadGram(reply, network.Delivered[0]);
    if (JudgeReply(reply, request, client.ValidateStratum) != client.LastVerdict()) std::abort();
  }
  // The clock changes only after a usable reply of a full header from the server.
  if (set || !clock.TimesSet.empty()) {
    if (size < kNtpGramSize || network.ReplyPort != 123 || client.LastOutcome() != TQueryOutcome::Usable) std::abort();
    for (const TSystemTime& f : clock.TimesSet) {
      if (f.Month < 1 || f.Month > 12 || f.Day < 1 || f.Day > 31 || f.Hour > 23 || f.Minute > 59 || f.Second > 59 ||
          f.Milliseconds > 999 || f.DayOfWeek > 6) {
        std::abort();
      }
    }
  }
  return 0;
}
