// A clock, the right to set it and a network of scripted time servers, all
// on one virtual time line that waits and pauses move forward.
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/network.h"
#include "platform/system_clock.h"

namespace horalink::testing {

// What a server at one address does with the next request.
struct TServerAct {
  enum TKind { Good, Silent, Kiss, LeapAlarm, Short };
  TKind Kind = Good;
  // The server's clock ahead of ours by this much, and the path's round
  // trip: half out, half back, so the measured offset is exact.
  double OffsetSeconds = 0;
  double DelaySeconds = 0.010;
  std::string KissCode = "RATE";
};

class VirtualWorld final : public platform::ISystemClock, public platform::IClockPrivilege, public platform::INetwork {
 public:
  VirtualWorld();

  // The names the network knows; an address literal resolves to itself,
  // any other name fails to resolve.
  std::map<std::string, std::vector<platform::TIpAddress>> Names;
  // Per address text (FormatAddress): the acts for its requests, in order;
  // the last one repeats. An address with no script stays silent.
  std::map<std::string, std::deque<TServerAct>> Script;

  // Each datagram sent: the address text and the virtual second it left at.
  struct TSend {
    std::string Address;
    double AtSeconds = 0;
  };
  std::vector<TSend> Sent;

  // This PC's own addresses; empty as when they cannot be read.
  std::vector<platform::TIpAddress> OwnAddresses = {platform::IPv4Address(platform::kLoopbackAddress)};

  bool SetSucceeds = true;
  bool PrivilegeEnables = true;
  // The local times set (UTC, the zone has no bias), as day counts.
  std::vector<TLocalDateTime> TimesSet;
  // The virtual instant of each set, on the clock as it read then.
  std::vector<platform::TUtcTicks> SetAtTicks;

  // Moves virtual time on; the pause between samples calls this.
  void Advance(double seconds);
  double ElapsedSeconds() const { return static_cast<double>(ticks_ - start_ticks_) / 1e7; }

  // ISystemClock
  TLocalDateTime ReadLocalTime() override;
  platform::TUtcTicks ReadPreciseUtc() override { return ticks_; }
  // Virtual time moves on to at, as a spin on the precise clock would.
  platform::TUtcTicks WaitForPreciseUtc(platform::TUtcTicks at) override {
    if (at > ticks_) ticks_ = at;
    return ticks_;
  }
  platform::TTimeZoneReading ReadTimeZone() override { return {}; }
  std::string SystemErrorText(uint32_t code) override { return "error " + std::to_string(code); }
  bool SetLocalTime(const TSystemTime& fields) override;
  // IClockPrivilege
  bool IsNtFamily() override { return true; }
  bool OpenProcessToken() override { return true; }
  void LookupSystemTimePrivilege() override {}
  bool EnableSystemTimePrivilege() override { return PrivilegeEnables; }
  void RestorePrivileges() override {}
  void CloseToken() override {}
  bool CanEnableSystemTimePrivilege() override { return PrivilegeEnables; }
  // INetwork
  std::vector<platform::TIpAddress> Resolve(const std::string& host) override;
  std::unique_ptr<platform::IUdpSocket> OpenUdpSocket(platform::TAddressFamily family) override;
  std::vector<platform::TIpAddress> LocalAddresses() override { return OwnAddresses; }
  uint64_t MonotonicMilliseconds() override { return static_cast<uint64_t>((ticks_ - start_ticks_) / 10000); }

  // The reply to a request sent to address now, moving time on by its
  // round trip (or by the wait, when silent); empty when silent.
  std::string Answer(const std::string& address, const std::string& request, int wait_ms);

 private:
  platform::TUtcTicks start_ticks_;
  platform::TUtcTicks ticks_;
};

}  // namespace horalink::testing
