// TIdSNTP: one SNTP exchange with a time server over UDP, and setting the clock.
#pragma once

#include <cstdint>

#include "platform/date_time.h"
#include "platform/network.h"
#include "platform/system_clock.h"
#include "platform/udp_client.h"
#include "sntp/ntp_gram.h"
#include "sntp/sntp_exchange.h"
#include "sntp/time_service_delegate.h"

namespace horalink {

// How the last query ended.
enum class TQueryOutcome {
  NotRun,
  NoReply,     // nothing from the server within the wait
  ShortReply,  // fewer than 48 bytes
  Unusable,    // see LastVerdict()
  Usable,
};

class TIdSNTP : public platform::TIdUDPClient {
 public:
  // With a time service link, SyncClock asks the service when this process
  // cannot set the clock itself; the link is borrowed and may be null.
  TIdSNTP(platform::INetwork& network, platform::ISystemClock& clock,
          ITimeServiceDelegate* time_service = nullptr);

  // Filled by every query that receives at least 48 bytes; days.
  TLocalDateTime DestinationTimestamp = 0;
  double ClockOffset = 0;
  TLocalDateTime OriginateTimestamp = 0;
  TLocalDateTime ReceiveTimestamp = 0;
  double RoundTripDelay = 0;
  TLocalDateTime TransmitTimestamp = 0;
  bool ValidateStratum = true;
  // When true, SyncClock asks an installed time service even when this
  // process could set the clock itself, so that the machine's list of
  // allowed servers applies to it as well.
  bool AlwaysUseTimeService = false;

  // One request/reply exchange; the server's transmit time in local time
  // when the reply is usable, else 0. Transport errors raise EIdException.
  TLocalDateTime QueryTime();

  // QueryTime, then sets the local clock from a usable reply; true when set.
  // On the NT family, when the process cannot enable the system-time
  // privilege (or AlwaysUseTimeService is set) and the time service is
  // installed, the service makes the whole
  // exchange with Host, Port and ReceiveTimeout instead (nothing is sent from
  // here, and the values above stay as they were); true when it set the clock.
  bool SyncClock();

  // True when the reply must be discarded as an answer to the last request sent.
  bool IsReplyUnusable(const TNTPGram& reply) const;

  TQueryOutcome LastOutcome() const { return last_outcome_; }
  TReplyVerdict LastVerdict() const { return last_verdict_; }

 private:
  // A reply's timestamp words (network order) as a local date-time in the
  // NTP era nearest the local clock's reading at its arrival.
  TLocalDateTime ReplyTimeToLocal(uint32_t seconds, uint32_t fraction) const;

  // True when the time service should make this synchronisation.
  bool DelegatesToTimeService();

  platform::ISystemClock& clock_;
  ITimeServiceDelegate* time_service_;
  // The last request sent: a reply must echo its Transmit words.
  TNTPGram request_;
  TQueryOutcome last_outcome_ = TQueryOutcome::NotRun;
  TReplyVerdict last_verdict_ = TReplyVerdict::Usable;
};

// Sets the local clock to value, with the system-time privilege enabled
// around the change where the system has one; true when the clock was set.
bool SetLocalClock(TLocalDateTime value, platform::ISystemClock& clock);

}  // namespace horalink
