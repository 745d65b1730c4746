// Who asked the time service: the pipe client's user and process, as the pipe server learned them.
#pragma once

#include <cstdint>
#include <string>

namespace horalink::time_service {

struct TCaller {
  // The client's user as a SID in text ("S-1-5-21-..."); empty when it could not be learned.
  std::string UserSid;
  // The client's process id; 0 when it could not be learned.
  uint32_t ProcessId = 0;
};

}  // namespace horalink::time_service
