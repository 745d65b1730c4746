// The programs' wait for the time service's reply.
#include "platform/time_service_client.h"

namespace horalink::platform {
namespace {

constexpr int64_t kDefaultExchangeMs = 1000;  // the client's wait for a timeout of 0 or less
constexpr int64_t kOverheadMs = 5000;         // name resolution and reading the request

}  // namespace

int64_t TimeServiceReplyDeadlineMs(int timeout_ms) {
  const int64_t exchange = timeout_ms > 0 ? timeout_ms : kDefaultExchangeMs;
  // One exchange running ahead of this one, then this one.
  return 2 * exchange + kOverheadMs;
}

}  // namespace horalink::platform
