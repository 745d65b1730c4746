// The registry contract on the in-memory registry that the programs' tests use.
#include "registry_contract.h"
#include "support/fake_registry.h"

namespace horalink::testing {
namespace {

// Runs the shared contract on the in-memory registry: accesses come from one FakeRegistry, and the
// checks look up keys and values directly in it, not through an access.
class FakeRegistryUnderTest final : public TRegistryUnderTest {
 public:
  std::unique_ptr<platform::IRegistry> NewAccess() override { return registry_.CreateRegistry(); }
  bool KeyExists(platform::TRegistryRoot root, const std::string& path) override {
    return registry_.KeyExists(root, path);
  }
  std::optional<std::string> Value(platform::TRegistryRoot root, const std::string& path,
                                   const std::string& name) override {
    return registry_.Value(root, path, name);
  }

 private:
  // Held by value, so each new adapter has its own keys and nothing carries over between tests.
  FakeRegistry registry_;
};

TRegistryFactory FakeRegistryFactory() {
  // Called from the fixture's SetUp, once per test, not when the tests are registered.
  return {"Fake", [] { return std::make_unique<FakeRegistryUnderTest>(); }};
}

}  // namespace

HORALINK_INSTANTIATE_REGISTRY_CONTRACT(FakeRegistry, FakeRegistryFactory());

}  // namespace horalink::testing
