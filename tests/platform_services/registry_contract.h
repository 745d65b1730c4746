// What every registry must do, written once for the system's registry and for
// the fake that stands in for it: a fixture parameterised by a factory, and
// the macro that runs the contract on one of them.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>

#include "platform/registry.h"

namespace horalink::testing {

// One registry under test, with a look at what it stored that does not go
// through the code under test. It starts without the contract's keys.
class TRegistryUnderTest {
 public:
  virtual ~TRegistryUnderTest() = default;
  // A new access to the registry, with no key open.
  virtual std::unique_ptr<platform::IRegistry> NewAccess() = 0;
  // Whether the key exists.
  virtual bool KeyExists(platform::TRegistryRoot root, const std::string& path) = 0;
  // The text of a string value as stored; nothing when the key or the value is missing.
  virtual std::optional<std::string> Value(platform::TRegistryRoot root, const std::string& path,
                                           const std::string& name) = 0;
};

// Makes a registry under test; Name tells the instantiations apart.
struct TRegistryFactory {
  std::string Name;
  std::function<std::unique_ptr<TRegistryUnderTest>()> Create;
};

// Prints a factory as its name in the test names' parameter messages.
inline void PrintTo(const TRegistryFactory& factory, std::ostream* out) { *out << factory.Name; }

// The key the contract works under, below either root.
inline constexpr char kContractKey[] = "Software\\Horalink-Test";

class RegistryContract : public ::testing::TestWithParam<TRegistryFactory> {
 protected:
  void SetUp() override { registry_ = GetParam().Create(); }

  TRegistryUnderTest& Registry() { return *registry_; }

 private:
  std::unique_ptr<TRegistryUnderTest> registry_;
};

std::string RegistryName(const ::testing::TestParamInfo<TRegistryFactory>& info);

// The message that WriteString raises, or nothing when it raised none.
std::optional<std::string> WriteError(platform::IRegistry& registry, const std::string& name,
                                      const std::string& data);

// Runs the registry contract on the registries of one factory.
#define HORALINK_INSTANTIATE_REGISTRY_CONTRACT(prefix, factory)                                 \
  INSTANTIATE_TEST_SUITE_P(prefix, RegistryContract, ::testing::Values(factory), \
                           ::horalink::testing::RegistryName)

}  // namespace horalink::testing
