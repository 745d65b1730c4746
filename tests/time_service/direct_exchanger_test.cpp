// The service's caps on a synchronisation it makes for a caller.
#include <gtest/gtest.h>

#include <utility>

#include "sync/time_service_protocol.h"
#include "time_service/direct_exchanger.h"

namespace horalink::time_service {
namespace {

// The caller's timeout is the wait for each reply up to the service's cap;
// 0 or less waits the default second.
TEST(DirectExchanger, TheWaitForEachReplyIsCapped) {
  static_assert(sync::kServiceMaxReplyWaitMs == 5000 && sync::kDefaultExchangeWaitMs == 1000);
  const std::pair<int, int> cases[] = {
      {1, 1}, {250, 250}, {4999, 4999}, {5000, 5000}, {5001, 5000}, {2147483647, 5000}, {0, 1000}, {-1, 1000},
  };
  for (const auto& [asked, waited] : cases) EXPECT_EQ(ServiceReplyWaitMs(asked), waited) << asked;
}

}  // namespace
}  // namespace horalink::time_service
