// The step budget's file: its text written and read back, strictly.
#include "time_service/step_budget_state.h"

#include <limits>

namespace horalink::time_service {
namespace {

constexpr std::string_view kFirstLine = "horalink-step-budget 1";

// A decimal number of 1 to 19 digits as FormatStoredBudget writes it (no
// leading zero), nothing else; below 10^19, so within uint64_t, and a saved
// time within int64_t is checked by the caller.
std::optional<uint64_t> ReadNumber(std::string_view text) {
  if (text.empty() || text.size() > 19 || (text.size() > 1 && text[0] == '0')) return std::nullopt;
  uint64_t value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + static_cast<uint64_t>(c - '0');
  }
  return value;
}

// The fields of one line after its word: count numbers, one blank between
// each two, nothing before or after.
std::optional<std::vector<uint64_t>> ReadFields(std::string_view rest, size_t count) {
  std::vector<uint64_t> fields;
  while (true) {
    const size_t blank = rest.find(' ');
    const std::optional<uint64_t> number = ReadNumber(rest.substr(0, blank));
    if (!number) return std::nullopt;
    fields.push_back(*number);
    if (blank == std::string_view::npos) break;
    rest.remove_prefix(blank + 1);
  }
  if (fields.size() != count) return std::nullopt;
  return fields;
}

}  // namespace

std::string FormatStoredBudget(const TStoredBudget& budget) {
  std::string text(kFirstLine);
  text += "\nsaved " + std::to_string(budget.SavedUtcMs < 0 ? 0 : budget.SavedUtcMs) + "\n";
  for (const TStoredStep& step : budget.Steps) {
    text += "step " + std::to_string(step.AgeMs) + ' ' + std::to_string(step.SizeMs) + '\n';
  }
  return text;
}

std::optional<TStoredBudget> ParseStoredBudget(std::string_view text) {
  TStoredBudget budget;
  bool saved = false;
  size_t line_number = 0;
  while (!text.empty()) {
    const size_t end = text.find('\n');
    // Every line ends with its line end, the last one too.
    if (end == std::string_view::npos) return std::nullopt;
    const std::string_view line = text.substr(0, end);
    text.remove_prefix(end + 1);
    ++line_number;
    if (line_number == 1) {
      if (line != kFirstLine) return std::nullopt;
      continue;
    }
    if (line_number == 2) {
      if (!line.starts_with("saved ")) return std::nullopt;
      const auto fields = ReadFields(line.substr(6), 1);
      if (!fields || (*fields)[0] > static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) return std::nullopt;
      budget.SavedUtcMs = static_cast<int64_t>((*fields)[0]);
      saved = true;
      continue;
    }
    if (!line.starts_with("step ") || budget.Steps.size() == kMaxStoredSteps) return std::nullopt;
    const auto fields = ReadFields(line.substr(5), 2);
    if (!fields) return std::nullopt;
    budget.Steps.push_back({(*fields)[0], (*fields)[1]});
  }
  if (!saved) return std::nullopt;
  return budget;
}

std::optional<std::string> TStepBudgetFile::Load() {
  if (!files_.FileExists(path_)) return std::nullopt;
  return files_.ReadFileBytes(path_, kMaxStoredBudgetBytes);
}

bool TStepBudgetFile::Save(std::string_view text) { return files_.ReplaceFileContent(path_, text); }

}  // namespace horalink::time_service
