// Filesystem paths to and from the program's UTF-8 text, for tests that make files.
#pragma once

#include <filesystem>
#include <string>

namespace horalink::testing {

inline std::string PathToUtf8(const std::filesystem::path& path) {
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

inline std::filesystem::path Utf8ToPath(const std::string& utf8) {
  return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

}  // namespace horalink::testing
