// The machine's settings from group policy's key and the service's own, value by value.
#include <gtest/gtest.h>

#include <string>

#include "time_service/machine_settings.h"

namespace horalink::time_service {
namespace {

TEST(MachineSettings, AValuePresentUnderGroupPolicyWinsOneMissingThereComesFromTheOwnKey) {
  constexpr uint32_t kDefault = sync::kDefaultMaxCorrectionSeconds;
  const TStoredMachineValues none;
  const TStoredMachineValues own_all {"own.example", 1, 600};
  const struct {
    const char* Name;
    TStoredMachineValues GroupPolicy;
    TStoredMachineValues Own;
    std::string List;
    bool AllowLocal;
    uint32_t Bound;
  } cases[] = {
      {"neither key", none, none, "", false, kDefault},
      {"the own key alone", none, own_all, "own.example", true, 600},
      {"group policy alone", {"gp.example", 1, 60}, none, "gp.example", true, 60},
      {"group policy's values all win", {"gp.example", 0, 0}, own_all, "gp.example", false, 0},
      // Present but empty or 0 still wins: group policy can allow nothing,
      // refuse local servers and lift the bound.
      {"an empty list under group policy", {"", std::nullopt, std::nullopt}, own_all, "", true, 600},
      {"only the bound under group policy", {std::nullopt, std::nullopt, 3600}, own_all, "own.example", true, 3600},
      {"only local servers refused under group policy", {std::nullopt, 0, std::nullopt}, own_all, "own.example",
       false, 600},
      {"local servers 2 under group policy refuses them", {std::nullopt, 2, std::nullopt}, own_all, "own.example",
       false, 600},
      {"only the list under group policy", {"gp.example", std::nullopt, std::nullopt}, {std::nullopt, 1, std::nullopt},
       "gp.example", true, kDefault},
  };
  for (const auto& c : cases) {
    const TMachineSettings settings = CombineMachineSettings(c.GroupPolicy, c.Own);
    EXPECT_EQ(settings.AllowedServers, c.List) << c.Name;
    EXPECT_EQ(settings.Limits.AllowLocalServers, c.AllowLocal) << c.Name;
    EXPECT_EQ(settings.Limits.MaxCorrectionSeconds, c.Bound) << c.Name;
  }
}

}  // namespace
}  // namespace horalink::time_service
