// Whoever makes a whole synchronisation for a process that may not set the clock itself: the time service.
#pragma once

#include <string>

namespace horalink {

class ITimeServiceDelegate {
 public:
  virtual ~ITimeServiceDelegate() = default;
  // True when the time service is installed on this machine.
  virtual bool IsInstalled() = 0;
  // Has the service make the exchange with this server, port and receive
  // timeout (ms) and set the clock; true when it set it.
  virtual bool SyncClock(const std::string& host, int port, int timeout_ms) = 0;
};

}  // namespace horalink
