// What one synchronisation did: the server and address used, the outcome and why, the figures.
#pragma once

#include <string>

#include "platform/date_time.h"
#include "sntp/sntp_exchange.h"
#include "sync/sync_outcome.h"

namespace horalink::sync {

struct TSyncResult {
  TSyncOutcome Outcome = TSyncOutcome::NoServer;
  // The server name as listed that this result is about: the one that
  // answered, or the last one tried.
  std::string Server;
  // The address used, as text (FormatAddress); empty when none was reached.
  std::string Address;
  int Port = 0;
  // The best sample's figures, meaningful for Set and Measured (and for
  // ClockNotSet, and a service's too-far refusal, when known).
  double OffsetSeconds = 0;
  double DelaySeconds = 0;
  // The best sample's server transmit time in local time; 0 when unknown
  // (the service does not send it).
  TLocalDateTime ServerTime = 0;
  // Usable replies taken from the server that answered.
  int Samples = 0;
  // For Set by this process: the local time read just before the clock was
  // set, and the time it was set to; 0 otherwise.
  TLocalDateTime ClockBefore = 0;
  TLocalDateTime ClockAfter = 0;
  // How many servers of the list were tried, held-back ones not counted.
  int ServersTried = 0;

  TReplyVerdict Verdict = TReplyVerdict::Usable;  // for UnusableReply
  std::string KissCode;                           // for KissOfDeath: four ASCII letters
  std::string RefusalWord;                        // for RefusedByService
  std::string ErrorText;                          // for NetworkError
  // For CorrectionRefused: the correction was larger than one server may
  // make alone and no second source agreed within a second; false: it was
  // beyond the absolute bound.
  bool Unconfirmed = false;

  bool ClockSet() const { return Outcome == TSyncOutcome::Set; }
  bool Usable() const { return Outcome == TSyncOutcome::Set || Outcome == TSyncOutcome::Measured; }
};

// The outcome with its detail in English, e.g. "kiss-o'-death RATE".
std::string DescribeOutcome(const TSyncResult& result);

// One line of English saying what happened, for a log or a console:
// the server, the address, the outcome with its detail and the figures.
std::string DescribeResult(const TSyncResult& result);

}  // namespace horalink::sync
