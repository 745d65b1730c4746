// The programs' way to the time service, which sets the clock for a process
// that may not set it itself.
#pragma once

#include <string>

namespace horalink::platform {

class ITimeServiceLink {
 public:
  virtual ~ITimeServiceLink() = default;

  // True when the time service is installed on this machine.
  virtual bool IsInstalled() = 0;
  // Asks the service for one whole exchange with this server, port and
  // receive timeout (ms), and for the clock set from it; true when the
  // service set the clock. A refusal, a service that does not answer or an
  // answer that is not its own are false.
  virtual bool SyncClock(const std::string& host, int port, int timeout_ms) = 0;
};

}  // namespace horalink::platform
