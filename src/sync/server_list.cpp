// Splitting a server list into its names.
#include "sync/server_list.h"

#include <algorithm>

namespace horalink::sync {
namespace {

bool IsSeparator(char c) { return c == ';' || c == ' ' || c == '\t'; }

bool SameName(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           const auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
           return lower(x) == lower(y);
         });
}

}  // namespace

std::vector<std::string> ParseServerList(std::string_view text) {
  std::vector<std::string> names;
  size_t pos = 0;
  while (pos < text.size()) {
    while (pos < text.size() && IsSeparator(text[pos])) ++pos;
    size_t end = pos;
    while (end < text.size() && !IsSeparator(text[end])) ++end;
    if (end > pos) {
      const std::string_view name = text.substr(pos, end - pos);
      const bool repeated =
          std::any_of(names.begin(), names.end(), [&](const std::string& earlier) { return SameName(earlier, name); });
      if (!repeated) names.emplace_back(name);
    }
    pos = end;
  }
  return names;
}

}  // namespace horalink::sync
