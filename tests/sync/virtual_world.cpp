// The virtual world's clock and scripted servers.
#include "virtual_world.h"

#include <cmath>

#include "platform/exception.h"
#include "sntp/ntp_gram.h"
#include "sntp/ntp_timestamp.h"

namespace horalink::testing {
namespace {

// Fakes a clock, a resolver and UDP time servers on one tick counter, so time code can run without
// real waiting. A socket only stores and logs what is sent; the matching receive passes it to
// Answer, which picks the scripted act, builds the reply and moves the counter by the round trip
// or the timeout. Sending must therefore come before receiving. The counter holds 100 ns ticks
// since 1601, and day counts and NTP seconds are both derived from it.
constexpr double kTicksPerDay = 864000000000.0;
constexpr double kDaysFrom1601 = 109205.0;  // 1601-01-01 to 1899-12-30

class VirtualSocket final : public platform::IUdpSocket {
 public:
  explicit VirtualSocket(VirtualWorld& world) : world_(world) {}
  void Bind(const platform::TIpAddress&, uint16_t) override {}
  uint16_t LocalPort() override { return 50000; }
  void SendTo(const platform::TIpAddress& address, uint16_t port, const std::string& payload) override {
    to_ = address;
    port_ = port;
    request_ = payload;
    world_.Sent.push_back({platform::FormatAddress(address), world_.ElapsedSeconds()});
  }
  std::optional<platform::TDatagram> ReceiveFrom(int timeout_ms, size_t max_bytes) override {
    // With no request pending this returns at once and no virtual time passes.
    if (request_.empty()) return std::nullopt;
    std::string reply = world_.Answer(platform::FormatAddress(to_), request_, timeout_ms);
    // One send earns at most one reply; a second receive without a new send finds nothing.
    request_.clear();
    if (reply.empty()) return std::nullopt;
    return platform::TDatagram {to_, port_, reply.substr(0, max_bytes)};
  }

 private:
  VirtualWorld& world_;
  platform::TIpAddress to_;
  uint16_t port_ = 0;
  std::string request_;
};

// Hands the bytes over highest first, the order NTP uses on the wire: 0x01020304 is passed as 1,
// 2, 3, 4.
uint32_t Net32(uint32_t host) {
  return WordFromBytes(static_cast<uint8_t>(host >> 24), static_cast<uint8_t>(host >> 16),
                       static_cast<uint8_t>(host >> 8), static_cast<uint8_t>(host));
}

}  // namespace

VirtualWorld::VirtualWorld() {
  // 2026-12-17 12:00 UTC.
  const double days = 46373.5 + kDaysFrom1601;
  start_ticks_ = ticks_ = static_cast<platform::TUtcTicks>(days * kTicksPerDay);
}

void VirtualWorld::Advance(double seconds) { ticks_ += static_cast<platform::TUtcTicks>(std::llround(seconds * 1e7)); }

TLocalDateTime VirtualWorld::ReadLocalTime() {
  return static_cast<double>(ticks_) / kTicksPerDay - kDaysFrom1601;
}

bool VirtualWorld::SetLocalTime(const TSystemTime& fields) {
  if (!SetSucceeds) return false;
  // Only the request is recorded; ticks_ stays as it was, so later reads do not show the new time.
  // Both lists grow together, so equal indexes describe the same set.
  TimesSet.push_back(EncodeDateTime(fields));
  SetAtTicks.push_back(ticks_);
  return true;
}

std::vector<platform::TIpAddress> VirtualWorld::Resolve(const std::string& host) {
  if (const auto literal = platform::ParseAddressLiteral(host)) return {*literal};
  const auto found = Names.find(host);
  // A name listed with no addresses fails just like an unknown one.
  if (found == Names.end() || found->second.empty()) throw EIdSocketError("Host not found: " + host);
  return found->second;
}

std::unique_ptr<platform::IUdpSocket> VirtualWorld::OpenUdpSocket(platform::TAddressFamily) {
  // The socket keeps a reference to this world, which must outlive it.
  return std::make_unique<VirtualSocket>(*this);
}

std::string VirtualWorld::Answer(const std::string& address, const std::string& request, int wait_ms) {
  auto found = Script.find(address);
  if (found == Script.end() || found->second.empty()) {
    Advance(wait_ms / 1000.0);
    return {};
  }
  const TServerAct act = found->second.front();
  // The last act is never removed: with Silent then Good, the first request times out and every
  // later one is answered.
  if (found->second.size() > 1) found->second.pop_front();
  if (act.Kind == TServerAct::Silent) {
    Advance(wait_ms / 1000.0);
    return {};
  }

  TNTPGram asked;
  ReadGram(asked, request);
  // The server stamps its clock halfway through the round trip.
  const double server_seconds =
      static_cast<double>(ticks_) / 1e7 - 9435484800.0 + act.DelaySeconds / 2 + act.OffsetSeconds;
  const double whole = std::floor(server_seconds);
  // NTP counts seconds from 1900 in 32 bits, so only the low 32 bits are kept.
  const uint32_t seconds = static_cast<uint32_t>(static_cast<uint64_t>(whole) & 0xFFFFFFFFu);
  const uint32_t fraction = static_cast<uint32_t>((server_seconds - whole) * 4294967296.0);

  TNTPGram reply;
  // 0x24 is leap 0, version 4, mode 4 (server); 0xE4 differs only in leap 3, the unsynchronized
  // alarm.
  reply.LiVnMode = act.Kind == TServerAct::LeapAlarm ? 0xE4 : 0x24;
  reply.Stratum = act.Kind == TServerAct::Kiss ? 0 : 2;
  if (act.Kind == TServerAct::Kiss) {
    const std::string& c = act.KissCode;
    reply.ReferenceIdentifier = WordFromBytes(c[0], c[1], c[2], c[3]);
  }
  // Echoed just as read, without Net32, so the client can match the reply to its request.
  reply.OriginateSeconds = asked.TransmitSeconds;
  reply.OriginateFraction = asked.TransmitFraction;
  reply.ReceiveSeconds = reply.TransmitSeconds = Net32(seconds);
  reply.ReceiveFraction = reply.TransmitFraction = Net32(fraction);
  // Moved only after the stamps are computed from the sending instant. With delay 0.010 and offset
  // 2, the client sees differences of 2.005 and 1.995, whose mean is 2.
  Advance(act.DelaySeconds);
  std::string bytes;
  WriteGram(reply, bytes);
  // An NTP header takes 48 bytes, so 40 leaves the reply incomplete.
  if (act.Kind == TServerAct::Short) bytes.resize(40);
  return bytes;
}

}  // namespace horalink::testing
