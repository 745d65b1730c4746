// An SNTP server on a loopback port whose replies the test scripts.
#include "support/scripted_sntp_server.h"

#include <chrono>
#include <cmath>
#include <cstring>

#include "platform/byte_order.h"

namespace horalink::testing {
namespace {

using platform::HostToNetwork32;

// Runs the server on its own thread: Serve logs a request, copies the script, and sends the forged
// datagrams and then the reply, which BuildReply lays out as a 48-byte header in network byte
// order. The test's thread shares the script and the request log with it under one mutex, and a
// stop flag ends the loop. Fixed timestamps in the script win over those derived from the real
// clock.
void PutWord(std::string& bytes, size_t offset, uint32_t host_value) {
  const uint32_t wire = HostToNetwork32(host_value);
  std::memcpy(bytes.data() + offset, &wire, 4);
}

void PutTimestamp(std::string& bytes, size_t offset, TScriptedTimestamp t) {
  PutWord(bytes, offset, t.Seconds);
  PutWord(bytes, offset + 4, t.Fraction);
}

}  // namespace

double RealNtpSecondsNow() {
  const auto since_1970 = std::chrono::system_clock::now().time_since_epoch();
  // From 1900 to 1970 there are 25567 days (70 years of 365 and 17 leap days), or 2208988800
  // seconds.
  return std::chrono::duration<double>(since_1970).count() + 2208988800.0;
}

TScriptedTimestamp ToScriptedTimestamp(double ntp_seconds) {
  const double whole = std::floor(ntp_seconds);
  TScriptedTimestamp t;
  // Goes through 64 bits because converting a double too large for uint32_t is undefined; the mask
  // then wraps the seconds, so 4294967297.5 gives Seconds 1 and Fraction 0x80000000.
  t.Seconds = static_cast<uint32_t>(static_cast<uint64_t>(whole) & 0xFFFFFFFFu);
  t.Fraction = static_cast<uint32_t>((ntp_seconds - whole) * 4294967296.0);
  return t;
}

ScriptedSntpServer::ScriptedSntpServer(platform::INetwork& network, const platform::TIpAddress& address)
    : socket_(network.OpenUdpSocket(address.Family)) {
  socket_->Bind(address, 0);
  port_ = socket_->LocalPort();
  thread_ = std::thread([this] { Serve(); });
}

ScriptedSntpServer::~ScriptedSntpServer() {
  stop_ = true;
  // Serve looks at stop_ again after a receive of 20 ms at most, and has to end before the socket
  // and the mutex are destroyed.
  thread_.join();
}

void ScriptedSntpServer::SetReply(const TScriptedReply& reply) {
  std::lock_guard lock(mutex_);
  reply_ = reply;
}

std::vector<std::string> ScriptedSntpServer::Requests() const {
  std::lock_guard lock(mutex_);
  return requests_;
}

void ScriptedSntpServer::Serve() {
  while (!stop_) {
    auto request = socket_->ReceiveFrom(20, 8192);
    if (!request) continue;
    const double received_at = RealNtpSecondsNow();
    TScriptedReply reply;
    {
      std::lock_guard lock(mutex_);
      requests_.push_back(request->Payload);
      // Working on a copy keeps the lock off the sends; a SetReply made meanwhile counts from the
      // next request.
      reply = reply_;
    }
    for (int i = 0; i < reply.ForgedBefore; ++i) {
      TScriptedReply forged = reply;
      forged.Originate = TScriptedTimestamp {0x12345678u, static_cast<uint32_t>(i)};
      forged.Length = 48;
      forged.Stratum = reply.ForgedStratum;
      socket_->SendTo(request->Address, request->Port,
                      BuildReply(forged, request->Payload, received_at + reply.ForgedOffsetSeconds));
    }
    for (int i = 0; i < reply.ForgedShort; ++i) socket_->SendTo(request->Address, request->Port, std::string(20, '\x24'));
    if (!reply.Answer) continue;
    const std::string bytes = BuildReply(reply, request->Payload, received_at + reply.ClockOffsetSeconds);
    socket_->SendTo(request->Address, request->Port, bytes);
  }
}

std::string ScriptedSntpServer::BuildReply(const TScriptedReply& r, const std::string& request,
                                           double receive_seconds) const {
  std::string bytes(48, '\0');
  bytes[0] = static_cast<char>(r.LiVnMode);
  bytes[1] = static_cast<char>(r.Stratum);
  bytes[2] = static_cast<char>(r.Poll);
  bytes[3] = static_cast<char>(r.Precision);
  PutWord(bytes, 4, r.RootDelay);
  PutWord(bytes, 8, r.RootDispersion);
  PutWord(bytes, 12, r.ReferenceIdentifier);
  PutTimestamp(bytes, 16, ToScriptedTimestamp(receive_seconds - 16.0));
  if (r.Originate) {
    PutTimestamp(bytes, 24, *r.Originate);
  } else if (request.size() >= 48) {
    bytes.replace(24, 8, request, 40, 8);  // echo the request's Transmit words
  }
  PutTimestamp(bytes, 32, r.Receive.value_or(ToScriptedTimestamp(receive_seconds)));
  // HoldMs only moves the stamp: 10 puts Transmit 0.010 s after the receive time, with no real
  // delay.
  PutTimestamp(bytes, 40, r.Transmit.value_or(ToScriptedTimestamp(receive_seconds + r.HoldMs / 1000.0)));
  // Cut or padded last, as the writes above need all 48 bytes.
  bytes.resize(r.Length, '\0');
  return bytes;
}

}  // namespace horalink::testing
