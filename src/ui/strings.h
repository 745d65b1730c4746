// TStrings: a list of text lines, as a memo's Lines.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/exception.h"
#include "platform/file_system.h"
#include "platform/text_lines.h"

namespace horalink::ui {

// A list index outside the list: "List index out of bounds (%d)".
class EListError : public Exception {
 public:
  using Exception::Exception;
};

class TStrings {
 public:
  // changed runs after every change of the list (the memo mirrors it).
  explicit TStrings(std::function<void()> changed = {}) : changed_(std::move(changed)) {}

  int Count() const { return static_cast<int>(lines_.size()); }
  // The line at index; raises EListError outside the list.
  const std::string& Strings(int index) const;
  const std::string& operator[](int index) const { return Strings(index); }
  const std::vector<std::string>& Lines() const { return lines_; }

  void Add(std::string line);
  // Removes the line at index; raises EListError outside the list.
  void Delete(int index);
  void Clear();
  void Assign(std::vector<std::string> lines);

  // Every line followed by CR LF.
  std::string Text() const;
  // Replaces the lines by those of the text (see platform::SplitLines).
  void SetText(std::string_view text);

  // Replaces the lines by those of a text file in the ANSI code page, split
  // at CR LF, CR and LF. Raises EFOpenError ("Cannot open file ..."), also
  // for a file of more than max_bytes.
  void LoadFromFile(platform::IFileSystem& files, const std::string& path, uint64_t max_bytes);
  // Writes the lines as the whole file, each followed by CR LF, in the ANSI
  // code page; no lines make an empty file. Raises EFCreateError ("Cannot create file ...").
  void SaveToFile(platform::IFileSystem& files, const std::string& path) const;

  // Takes lines the user already changed in the native control, without running changed.
  void TakeUserText(std::string_view text) { lines_ = platform::SplitLines(text); }

 private:
  void CheckIndex(int index) const;
  void Changed();

  std::vector<std::string> lines_;
  std::function<void()> changed_;
};

}  // namespace horalink::ui
