// Splitting a server list into its names.
#include "sync/server_list.h"

#include <algorithm>

#include "platform/ascii_case.h"

namespace horalink::sync {
namespace {

// A comma or line break does not separate: "a,b" stays one name.
bool IsSeparator(char c) { return c == ';' || c == ' ' || c == '\t'; }

}  // namespace

std::vector<std::string> ParseServerList(std::string_view text) {
  std::vector<std::string> names;
  size_t pos = 0;
  while (pos < text.size()) {
    while (pos < text.size() && IsSeparator(text[pos])) ++pos;
    size_t end = pos;
    while (end < text.size() && !IsSeparator(text[end])) ++end;
    // Trailing separators leave end equal to pos at the text's end, so "a; " gives no empty second
    // name.
    if (end > pos) {
      const std::string_view name = text.substr(pos, end - pos);
      // The earlier spelling and place win: "A.org;b.org;a.org" gives "A.org", "b.org".
      const bool repeated =
          std::any_of(names.begin(), names.end(),
                      [&](const std::string& earlier) { return platform::SameIgnoringAsciiCase(earlier, name); });
      if (!repeated) names.emplace_back(name);
    }
    pos = end;
  }
  return names;
}

}  // namespace horalink::sync
