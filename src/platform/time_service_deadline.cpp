// The programs' wait for the time service's reply.
#include "platform/time_service_client.h"

#include <algorithm>

namespace horalink::platform {
namespace {

constexpr int64_t kOverheadMs = 5000;  // name resolution, a free pipe instance and reading the request

}  // namespace

int64_t TimeServiceReplyDeadlineMs(int timeout_ms) {
  // The service never waits longer than its own cap for a server, whatever
  // the caller's timeout: the program's wait (on its window's thread) is
  // bounded by that, not by a timeout of weeks written in Settings.ini.
  const int64_t asked = timeout_ms > 0 ? timeout_ms : kDefaultExchangeWaitMs;
  const int64_t exchange = std::min<int64_t>(asked, kServiceMaxReplyWaitMs);
  // One exchange with the same server running ahead of this one, then this one.
  return 2 * exchange + kOverheadMs;
}

}  // namespace horalink::platform
