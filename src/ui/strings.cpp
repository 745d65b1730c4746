// TStrings: lines, their text form and the index check.
#include "ui/strings.h"

#include "platform/text_file.h"

namespace horalink::ui {

const std::string& TStrings::Strings(int index) const {
  // The check must precede the cast, which would turn -1 into a huge index.
  CheckIndex(index);
  return lines_[static_cast<size_t>(index)];
}

void TStrings::Add(std::string line) {
  lines_.push_back(std::move(line));
  Changed();
}

void TStrings::Delete(int index) {
  CheckIndex(index);
  lines_.erase(lines_.begin() + index);
  Changed();
}

void TStrings::Clear() {
  // Clearing an empty list notifies nobody, whereas Assign notifies even if the lines stay the
  // same.
  if (lines_.empty()) {
    return;
  }
  lines_.clear();
  Changed();
}

void TStrings::Assign(std::vector<std::string> lines) {
  lines_ = std::move(lines);
  Changed();
}

std::string TStrings::Text() const {
  std::string text;
  for (const std::string& line : lines_) {
    // One empty line gives "\r\n" and no lines give "", so the two remain distinct.
    text += line;
    text += "\r\n";
  }
  return text;
}

void TStrings::SetText(std::string_view text) { Assign(platform::SplitLines(text)); }

void TStrings::LoadFromFile(platform::IFileSystem& files, const std::string& path, uint64_t max_bytes) {
  // The file is read before Assign runs, so a failed load leaves the old lines in place and
  // reports no change.
  Assign(platform::LoadTextLines(files, path, max_bytes));
}

void TStrings::SaveToFile(platform::IFileSystem& files, const std::string& path) const {
  platform::SaveTextLines(files, path, lines_);
}

void TStrings::CheckIndex(int index) const {
  if (index < 0 || index >= Count()) {
    throw EListError("List index out of bounds (" + std::to_string(index) + ")");
  }
}

void TStrings::Changed() {
  // The callback is optional, and calling an empty std::function would throw.
  if (changed_) {
    changed_();
  }
}

}  // namespace horalink::ui
