// One server's part of a synchronisation: sampled and stepped in this process, or asked of the time service.
#pragma once

#include <string>

#include "platform/time_server_rules.h"
#include "sync/step_agreement.h"
#include "sync/sync_result.h"

namespace horalink::sync {

// One server's part of a synchronisation.
struct TServerJob {
  std::string Server;  // a name or address literal, as listed
  int Port = platform::kStandardNtpPort;
  int TimeoutMs = 1000;  // the wait for each reply; 0 or less: one second
  int MaxSamples = 1;    // 1..kMaxSamples
  bool SetClock = true;  // false: measure only (Measured on success)
  // The measurements of the synchronisation this job is part of, which a
  // large correction must agree with (borrowed; null: this job's alone).
  TStepAgreement* Agreement = nullptr;
  // True when the server is asked only to confirm an earlier measurement:
  // it sets the clock only by agreeing with one (see TStepAgreement::Decide).
  bool ConfirmOnly = false;
};

class IServerSync {
 public:
  virtual ~IServerSync() = default;
  // Takes up to job.MaxSamples samples from the server (every address its
  // name resolves to, in turn, until one answers) and sets the clock from
  // the one with the least round trip; a large correction only as
  // TStepAgreement allows (another entry of the list must agree). The
  // result names the server and says what happened; transport errors come
  // back as NetworkError, not as exceptions.
  virtual TSyncResult Synchronise(const TServerJob& job) = 0;
};

}  // namespace horalink::sync
