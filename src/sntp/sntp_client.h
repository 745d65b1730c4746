// TIdSNTP: one SNTP exchange with a time server (RFC 4330) and setting the clock.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/date_time.h"
#include "platform/network.h"
#include "platform/system_clock.h"
#include "platform/udp_client.h"
#include "sntp/ntp_gram.h"

namespace horalink {

// What the checks made of a reply: usable, or the first reason to discard it.
enum class TReplyVerdict {
  Usable,
  LeapAlarm,       // leap indicator 3: the server's clock is not synchronised
  ZeroTransmit,    // no transmit time
  BadStratum,      // stratum 0 (kiss-o'-death) or above 15
  WrongMode,       // not a server (4) or broadcast (5) message
  OriginMismatch,  // not an answer to our request
};

// How the last query ended.
enum class TQueryOutcome {
  NotRun,
  NoReply,     // nothing from the server within the wait
  ShortReply,  // fewer than 48 bytes
  Unusable,    // see LastVerdict()
  Usable,
};

// A short English description of a verdict, for diagnostics.
std::string_view DescribeVerdict(TReplyVerdict verdict);

class TIdSNTP : public platform::TIdUDPClient {
 public:
  TIdSNTP(platform::INetwork& network, platform::ISystemClock& clock);

  // Filled by every query that receives at least 48 bytes; days.
  TLocalDateTime DestinationTimestamp = 0;
  double ClockOffset = 0;
  TLocalDateTime OriginateTimestamp = 0;
  TLocalDateTime ReceiveTimestamp = 0;
  double RoundTripDelay = 0;
  TLocalDateTime TransmitTimestamp = 0;
  bool ValidateStratum = true;

  // One request/reply exchange; the server's transmit time in local time
  // when the reply is usable, else 0. Transport errors raise EIdException.
  TLocalDateTime QueryTime();

  // QueryTime, then sets the local clock from a usable reply; true when set.
  bool SyncClock();

  // True when the reply must be discarded.
  bool IsReplyUnusable(const TNTPGram& reply) const;

  // The checks on a reply in order; the first that fails names the verdict.
  TReplyVerdict JudgeReply(const TNTPGram& reply) const;

  TQueryOutcome LastOutcome() const { return last_outcome_; }
  TReplyVerdict LastVerdict() const { return last_verdict_; }

 private:
  platform::ISystemClock& clock_;
  // The request's Transmit words as sent (network order): a reply must echo
  // them as its Originate words.
  uint32_t request_transmit_seconds_ = 0;
  uint32_t request_transmit_fraction_ = 0;
  TQueryOutcome last_outcome_ = TQueryOutcome::NotRun;
  TReplyVerdict last_verdict_ = TReplyVerdict::Usable;
};

// Sets the local clock to value, with the system-time privilege enabled
// around the change where the system has one; true when the clock was set.
bool SetLocalClock(TLocalDateTime value, platform::ISystemClock& clock);

// A transmit fraction whose bits below the millisecond are replaced by
// random ones (RFC 4330 section 3), so a reply can be matched to its
// request; the millisecond that the fraction reads as stays the same.
uint32_t RandomizeBelowMillisecond(uint32_t fraction, uint32_t random);

}  // namespace horalink
