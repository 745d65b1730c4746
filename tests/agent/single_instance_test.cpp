// One Agent per session, on the fake session objects and on this system's
// own: the first Agent holds, a second is refused while the first runs, and
// once the first has ended the next one holds again.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "agent/single_instance.h"
#include "support/fake_session_mutexes.h"

namespace horalink::testing {
namespace {

TEST(SingleInstanceTest, ASecondAgentIsRefusedWhileTheFirstRunsAndNotAfter) {
  FakeSessionMutexes fake;
  const std::unique_ptr<platform::ISessionMutexes> real = platform::CreateSessionMutexes();
  for (platform::ISessionMutexes* objects : {static_cast<platform::ISessionMutexes*>(&fake), real.get()}) {
    SCOPED_TRACE(objects == &fake ? "fake" : "system");
    EXPECT_FALSE(objects->IsHeld(product::kAgentInstanceObject));
    auto first = agent::HoldAgentInstance(*objects);
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(objects->IsHeld(product::kAgentInstanceObject));
    EXPECT_EQ(agent::HoldAgentInstance(*objects), nullptr);
    // Another name is another object: the Agent's does not stop other programs.
    EXPECT_NE(objects->TryHold(std::string(product::kAgentInstanceObject) + ".other"), nullptr);
    first.reset();
    EXPECT_FALSE(objects->IsHeld(product::kAgentInstanceObject));
    EXPECT_NE(agent::HoldAgentInstance(*objects), nullptr);
  }
  EXPECT_EQ(std::string(product::kAgentInstanceObject).rfind(HORALINK_PRODUCT_NAME, 0), 0u);
}

}  // namespace
}  // namespace horalink::testing
