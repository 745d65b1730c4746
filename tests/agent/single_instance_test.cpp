// One Agent per session: the first Agent takes the session's Agent name,
// which the Configurator then sees held; a second is refused while another
// holds it.
#include <gtest/gtest.h>

#include "agent/single_instance.h"
#include "support/fake_single_instance.h"

namespace horalink::testing {
namespace {

TEST(SingleInstanceTest, TheFirstAgentRunsAndASecondIsRefused) {
  FakeSingleInstance first;
  EXPECT_FALSE(first.Held(product::kAgentInstanceName));
  EXPECT_TRUE(agent::ClaimAgentInstance(first));
  EXPECT_TRUE(first.Held(product::kAgentInstanceName));

  FakeSingleInstance second;
  second.HeldByOthers.insert(product::kAgentInstanceName);
  EXPECT_FALSE(agent::ClaimAgentInstance(second));
  // The Configurator's name is another: a running Configurator stops no Agent.
  FakeSingleInstance beside_a_configurator;
  beside_a_configurator.HeldByOthers.insert(product::kConfiguratorInstanceName);
  EXPECT_TRUE(agent::ClaimAgentInstance(beside_a_configurator));
}

}  // namespace
}  // namespace horalink::testing
