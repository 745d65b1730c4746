// One server asked of the time service, for a program that may not set the clock itself: the service samples and steps there.
#pragma once

#include "platform/local_service.h"
#include "sync/server_sync.h"

namespace horalink::time_service_link {

class TServiceServerSync final : public sync::IServerSync {
 public:
  // The service is borrowed.
  explicit TServiceServerSync(platform::ILocalService& service) : service_(service) {}

  // True when the time service is installed on this machine.
  bool IsAvailable() { return service_.IsInstalled(); }

  // Asks the service for the whole synchronisation with job's server and
  // waits for its answer at most TimeServiceReplyDeadlineMs. The service
  // always sets the clock: a job that must not set it is not sent
  // (ServiceUnavailable), nor one the request cannot carry (NetworkError).
  sync::TSyncResult Synchronise(const sync::TServerJob& job) override;

 private:
  platform::ILocalService& service_;
};

}  // namespace horalink::time_service_link
