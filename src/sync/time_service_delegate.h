// The time service as TIdSNTP's delegate, over the service's pipe, for programs that still sync through TIdSNTP.
#pragma once

#include <string>

#include "platform/local_service.h"
#include "sntp/time_service_delegate.h"
#include "sync/service_clock_setter.h"

namespace horalink::sync {

class TTimeServiceDelegate final : public ITimeServiceDelegate {
 public:
  // The service is borrowed.
  explicit TTimeServiceDelegate(platform::ILocalService& service) : setter_(service) {}

  bool IsInstalled() override { return setter_.IsAvailable(); }
  // One sample, as TIdSNTP takes; true when the service set the clock.
  bool SyncClock(const std::string& host, int port, int timeout_ms) override {
    return setter_.SetFromServer({host, port, timeout_ms, 1, true}).ClockSet();
  }

 private:
  TServiceClockSetter setter_;
};

}  // namespace horalink::sync
