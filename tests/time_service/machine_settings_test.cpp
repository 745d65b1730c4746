// The machine's settings from group policy's key and the service's own, value by value.
#include <gtest/gtest.h>

#include <string>

#include "time_service/machine_settings.h"

namespace horalink::time_service {
namespace {

// Runs pairs of stored values through CombineMachineSettings and compares the outcome field by
// field. Each value is chosen apart from the others: group policy's if present, else the service's
// own, else the default. One policy value therefore never hides the other values of the own key.
TEST(MachineSettings, AValuePresentUnderGroupPolicyWinsOneMissingThereComesFromTheOwnKey) {
  constexpr uint32_t kDefault = time_service_link::kDefaultMaxCorrectionSeconds;
  const TStoredMachineValues none;
  constexpr uint32_t kUnconfirmedDefault = sync::kDefaultMaxUnconfirmedCorrectionSeconds;
  // In order: the server list, the local servers flag, the correction bound and the unconfirmed
  // bound. The list and both bounds differ from those the policy cases set, so a result shows
  // which key it came from.
  const TStoredMachineValues own_all {"own.example", 1, 600, 120};
  // Each row gives the two inputs, then the four expected results. A nullopt is an absent value,
  // unlike 0 or an empty string. With only the bound under policy, 3600 comes from there, while
  // own.example, true and 120 come from the own key.
  const struct {
    const char* Name;
    TStoredMachineValues GroupPolicy;
    TStoredMachineValues Own;
    std::string List;
    // The stored value is a number, the result a bool: in these rows 1 allows local servers, while
    // 0, 2 and a value absent from both keys refuse them.
    bool AllowLocal;
    uint32_t Bound;
    uint32_t Unconfirmed;
  } cases[] = {
      {"neither key", none, none, "", false, kDefault, kUnconfirmedDefault},
      {"the own key alone", none, own_all, "own.example", true, 600, 120},
      {"group policy alone", {"gp.example", 1, 60, 30}, none, "gp.example", true, 60, 30},
      {"group policy's values all win", {"gp.example", 0, 0, 0}, own_all, "gp.example", false, 0, 0},
      // Present but empty or 0 still wins: group policy can allow nothing,
      // refuse local servers and lift the bounds.
      {"an empty list under group policy", {"", std::nullopt, std::nullopt, std::nullopt}, own_all, "", true, 600,
       120},
      {"only the bound under group policy", {std::nullopt, std::nullopt, 3600, std::nullopt}, own_all, "own.example",
       true, 3600, 120},
      {"only the unconfirmed bound under group policy", {std::nullopt, std::nullopt, std::nullopt, 900}, own_all,
       "own.example", true, 600, 900},
      {"only local servers refused under group policy", {std::nullopt, 0, std::nullopt, std::nullopt}, own_all,
       "own.example", false, 600, 120},
      {"local servers 2 under group policy refuses them", {std::nullopt, 2, std::nullopt, std::nullopt}, own_all,
       "own.example", false, 600, 120},
      {"only the list under group policy", {"gp.example", std::nullopt, std::nullopt, std::nullopt},
       {std::nullopt, 1, std::nullopt, std::nullopt}, "gp.example", true, kDefault, kUnconfirmedDefault},
  };
  // EXPECT rather than ASSERT lets the remaining rows run after a failure, and the row's name
  // tells which one failed.
  for (const auto& c : cases) {
    const TMachineSettings settings = CombineMachineSettings(c.GroupPolicy, c.Own);
    EXPECT_EQ(settings.AllowedServers, c.List) << c.Name;
    EXPECT_EQ(settings.Limits.AllowLocalServers, c.AllowLocal) << c.Name;
    EXPECT_EQ(settings.Limits.MaxCorrectionSeconds, c.Bound) << c.Name;
    EXPECT_EQ(settings.Limits.MaxUnconfirmedCorrectionSeconds, c.Unconfirmed) << c.Name;
    // The list's entries are the servers that may confirm a large correction.
    EXPECT_EQ(settings.Limits.ConfirmingServers, c.List) << c.Name;
  }
}

}  // namespace
}  // namespace horalink::time_service
