// TIdSNTP: one SNTP exchange with a time server over UDP, and setting the clock.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "platform/date_time.h"
#include "platform/network.h"
#include "platform/system_clock.h"
#include "platform/udp_client.h"
#include "sntp/ntp_gram.h"
#include "sntp/sntp_exchange.h"

namespace horalink {

// How the last query ended.
enum class TQueryOutcome {
  NotRun,
  NoReply,     // nothing from the server within the wait
  ShortReply,  // fewer than 48 bytes
  Unusable,    // see LastVerdict()
  Usable,
};

// The most datagrams from the server's address and port that one query
// reads while it waits for its reply (others' are dropped uncounted).
inline constexpr int kMaxDatagramsPerQuery = 64;

class TIdSNTP : public platform::TIdUDPClient {
 public:
  // The services are borrowed; privilege is used only by SyncClock.
  TIdSNTP(platform::INetwork& network, platform::ISystemClock& clock, platform::IClockPrivilege& privilege);
  // A client that only queries: it has no right to set the clock, and its
  // SyncClock sets nothing and is false.
  TIdSNTP(platform::INetwork& network, platform::ISystemClock& clock);

  // Filled by every query that receives at least 48 bytes; days.
  TLocalDateTime DestinationTimestamp = 0;
  double ClockOffset = 0;
  TLocalDateTime OriginateTimestamp = 0;
  TLocalDateTime ReceiveTimestamp = 0;
  double RoundTripDelay = 0;
  TLocalDateTime TransmitTimestamp = 0;
  bool ValidateStratum = true;
  // A reply sent before this time is unusable (BeforeFloor): the earliest
  // time a correct clock can read, this program's build time; 0: no floor.
  TNtpTime64 NotBefore = 0;

  // The last usable or unusable reply's four timestamps as precise as the
  // clock read them, and the offset and round trip from them in seconds;
  // ClockOffset and RoundTripDelay above are these in days.
  TPreciseTimestamps PreciseTimestamps;
  TPreciseOffsetAndDelay Precise;

  // One request/reply exchange; the server's transmit time in local time
  // when the reply is usable, else 0. Transport errors raise EIdException.
  // A datagram that is no answer to this request (fewer than 48 bytes, or
  // its Originate not our Transmit) is dropped and the wait goes on for the
  // real reply, at most kMaxDatagramsPerQuery of them; when the
  // wait ends with only such datagrams, the last one is judged as the reply.
  TLocalDateTime QueryTime();

  // QueryTime, then sets the local clock from a usable reply; true when set.
  bool SyncClock();

  // True when the reply must be discarded as an answer to the last request sent.
  bool IsReplyUnusable(const TNTPGram& reply) const;

  TQueryOutcome LastOutcome() const { return last_outcome_; }
  TReplyVerdict LastVerdict() const { return last_verdict_; }
  // The last reply's kiss code, when LastVerdict() is KissOfDeath.
  const std::string& LastKissCode() const { return last_kiss_code_; }

 private:
  // A reply's timestamp (host order) as a local date-time in the
  // NTP era nearest the local clock's reading at its arrival.
  TLocalDateTime ReplyTimeToLocal(TNtpTime64 value) const;

  platform::ISystemClock& clock_;
  platform::IClockPrivilege* privilege_;  // null: a client that only queries
  // The last request sent: a reply must echo its Transmit words.
  TNTPGram request_;
  TQueryOutcome last_outcome_ = TQueryOutcome::NotRun;
  TReplyVerdict last_verdict_ = TReplyVerdict::Usable;
  std::string last_kiss_code_;
};

// Sets the local clock to value, with the system-time privilege enabled
// around the change where the system has one; true when the clock was set.
bool SetLocalClock(TLocalDateTime value, platform::ISystemClock& clock, platform::IClockPrivilege& privilege);

// As SetLocalClock, with the time to set chosen once the privilege is held:
// fields_now is called then, just before the clock is set, so the time it
// gives is not made stale by the privilege steps.
bool SetLocalClockWith(const std::function<TSystemTime()>& fields_now, platform::ISystemClock& clock,
                       platform::IClockPrivilege& privilege);

}  // namespace horalink
