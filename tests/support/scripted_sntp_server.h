// An SNTP server on a loopback port whose replies the test scripts.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/network.h"

namespace horalink::testing {

// A timestamp in host order, as the test writes it.
struct TScriptedTimestamp {
  uint32_t Seconds = 0;
  uint32_t Fraction = 0;
};

// What the server does with each request.
struct TScriptedReply {
  bool Answer = true;         // false: stay silent
  size_t Length = 48;         // bytes sent: the header cut short or padded with zeros

  uint8_t LiVnMode = 0x24;    // LI 0, version 4, mode 4 (server)
  uint8_t Stratum = 2;
  uint8_t Poll = 4;
  uint8_t Precision = 0xEC;
  uint32_t RootDelay = 0;
  uint32_t RootDispersion = 0;
  uint32_t ReferenceIdentifier = 0x4C4F434C;  // "LOCL"

  // The server's clock: the real time shifted by this much, and the time it
  // holds a request before stamping its reply.
  double ClockOffsetSeconds = 0;
  int HoldMs = 0;

  // Fixed timestamps in place of the clock's; Originate echoes the
  // request's Transmit words unless set.
  std::optional<TScriptedTimestamp> Originate;
  std::optional<TScriptedTimestamp> Receive;
  std::optional<TScriptedTimestamp> Transmit;

  // Datagrams sent from the server's port before the reply, as an off-path
  // forger who spoofs the server's address sends them: each a reply whose
  // Originate is not the request's Transmit, its time ForgedOffsetSeconds
  // off and its stratum ForgedStratum (0: a forged kiss); then ForgedShort
  // datagrams of 20 bytes.
  int ForgedBefore = 0;
  uint8_t ForgedStratum = 2;
  int ForgedShort = 0;
  double ForgedOffsetSeconds = -850000000.0;
};

class ScriptedSntpServer {
 public:
  // Listens on a free port of address (a loopback address).
  explicit ScriptedSntpServer(platform::INetwork& network,
                              const platform::TIpAddress& address = platform::IPv4Address(platform::kLoopbackAddress));
  ~ScriptedSntpServer();
  ScriptedSntpServer(const ScriptedSntpServer&) = delete;
  ScriptedSntpServer& operator=(const ScriptedSntpServer&) = delete;

  uint16_t Port() const { return port_; }
  // The reply for every request from now on.
  void SetReply(const TScriptedReply& reply);
  // The payloads received so far.
  std::vector<std::string> Requests() const;

 private:
  void Serve();
  std::string BuildReply(const TScriptedReply& reply, const std::string& request, double receive_seconds) const;

  std::unique_ptr<platform::IUdpSocket> socket_;
  uint16_t port_ = 0;
  mutable std::mutex mutex_;
  TScriptedReply reply_;
  std::vector<std::string> requests_;
  std::atomic<bool> stop_ {false};
  std::thread thread_;
};

// The real time now as NTP seconds (since 1900, UTC), with a 2^32 fraction.
double RealNtpSecondsNow();
TScriptedTimestamp ToScriptedTimestamp(double ntp_seconds);

}  // namespace horalink::testing
