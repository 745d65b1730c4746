// Fuzzes one SNTP exchange: any reply, any clock reading and time zone.
// No input may crash, hang, or set the clock from an unusable reply.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "platform/exception.h"
#include "platform/network.h"
#include "sntp/ntp_timestamp.h"
#include "sntp/sntp_client.h"
#include "support/fake_system_clock.h"

namespace {

using namespace horalink;

// A network whose one server answers with the fuzzer's bytes; the reply can
// be made to echo the request's Transmit words, so the later checks are reached.
class ReplayNetwork final : public platform::INetwork {
 public:
  std::string Reply;
  bool EchoOrigin = false;
  uint16_t ReplyPort = 123;

  uint32_t ResolveIPv4(const std::string&) override { return platform::kLoopbackAddress; }
  std::unique_ptr<platform::IUdpSocket> OpenUdpSocket() override { return std::make_unique<Socket>(*this); }
  uint64_t MonotonicMilliseconds() override { return 0; }

 private:
  class Socket final : public platform::IUdpSocket {
   public:
    explicit Socket(ReplayNetwork& net) : net_(net) {}
    void Bind(uint32_t, uint16_t) override {}
    uint16_t LocalPort() override { return 50000; }
    void SendTo(uint32_t, uint16_t, const std::string& payload) override { request_ = payload; }
    std::optional<platform::TDatagram> ReceiveFrom(int, size_t max_bytes) override {
      if (answered_ || net_.Reply.empty()) return std::nullopt;
      answered_ = true;
      std::string reply = net_.Reply.substr(0, max_bytes);
      if (net_.EchoOrigin && reply.size() >= 32 && request_.size() >= 48) reply.replace(24, 8, request_, 40, 8);
      return platform::TDatagram {platform::kLoopbackAddress, net_.ReplyPort, reply};
    }

   private:
    ReplayNetwork& net_;
    std::string request_;
    bool answered_ = false;
  };
};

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
  RandomizeBelowMillisecond(ts.Fraction, static_cast<uint32_t>(size));

  ReplayNetwork network;
  network.Reply.assign(reinterpret_cast<const char*>(data), size);
  network.EchoOrigin = flags & 1;
  network.ReplyPort = (flags & 2) ? 124 : 123;  // a stranger's port must be ignored
  TIdSNTP client(network, clock);
  client.Host = "127.0.0.1";
  client.ValidateStratum = !(flags & 4);
  bool set = false;
  try {
    set = client.SyncClock();
  } catch (const Exception&) {
    return 0;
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
