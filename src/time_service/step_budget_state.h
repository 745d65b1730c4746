// The step budget as the service keeps it between its runs: the steps of the
// last day in a small text file of its own, read back after a restart or a
// reboot, so that neither starts a fresh budget.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_system.h"

namespace horalink::time_service {

// The file's name, in the service's own folder.
inline constexpr char kStepBudgetFileName[] = "StepBudget.txt";

// One stored step (or several close together, counted as the newest of them):
// how long before the save it was made, by the service's steady clock, and
// its size.
struct TStoredStep {
  uint64_t AgeMs = 0;
  uint64_t SizeMs = 0;
};

// The stored budget: the wall clock's reading (UTC, milliseconds since
// 1601) when it was saved, and the steps.
struct TStoredBudget {
  int64_t SavedUtcMs = 0;
  std::vector<TStoredStep> Steps;
};

// The most steps a file may hold, and its most bytes: more than the budget
// ever keeps (one entry a minute over the day, and one more).
inline constexpr size_t kMaxStoredSteps = 24 * 60 + 1;
inline constexpr uint64_t kMaxStoredBudgetBytes = 64 + kMaxStoredSteps * 48;

// The file's text:
//   "horalink-step-budget 1\n"
//   "saved <UTC ms>\n"
//   "step <age ms> <size ms>\n" for each step, oldest first.
std::string FormatStoredBudget(const TStoredBudget& budget);

// The file's text read back; nothing when it is not one as FormatStoredBudget
// writes it (another first line, a line it does not write, a number out of
// range, with more than 19 digits or a leading zero, more than
// kMaxStoredSteps steps).
std::optional<TStoredBudget> ParseStoredBudget(std::string_view text);

// Where the budget is kept.
class IStepBudgetStore {
 public:
  virtual ~IStepBudgetStore() = default;
  // The stored text; nothing when none was ever saved. Raises
  // platform::Exception when there is one that cannot be read.
  virtual std::optional<std::string> Load() = 0;
  // Replaces the stored text; false when it could not.
  virtual bool Save(std::string_view text) = 0;
};

// The budget in a file of its own, replaced whole at each save (a reader
// never sees half of one), at most kMaxStoredBudgetBytes read.
class TStepBudgetFile final : public IStepBudgetStore {
 public:
  TStepBudgetFile(platform::IFileSystem& files, std::string path) : files_(files), path_(std::move(path)) {}
  std::optional<std::string> Load() override;
  bool Save(std::string_view text) override;

 private:
  platform::IFileSystem& files_;
  std::string path_;
};

}  // namespace horalink::time_service
