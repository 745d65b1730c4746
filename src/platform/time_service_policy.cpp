// The machine's list of servers the time service may use.
#include "platform/time_service_policy.h"

namespace horalink::platform {
namespace {

// Reads, searches and extends the ';'-separated list of permitted servers. AllowedServerEntries
// does the splitting, IsServerAllowed compares its entries with a host, and WithAllowedServer asks
// IsServerAllowed first so that it adds no host already covered.
std::string_view Trim(std::string_view text) {
  const auto blank = [](char c) { return c == ' ' || c == '\t'; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  return text;
}

// Bytes outside A to Z pass unchanged, whatever the locale, so other letters must match exactly.
char AsciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool SameHost(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
  }
  return true;
}

}  // namespace

std::vector<std::string> AllowedServerEntries(std::string_view list) {
  std::vector<std::string> entries;
  size_t begin = 0;
  // begin may equal the size, where substr is still valid and gives an empty entry, which is
  // dropped: "a; ;b;" yields "a" and "b".
  while (begin <= list.size()) {
    size_t end = list.find(';', begin);
    if (end == std::string_view::npos) end = list.size();
    const std::string_view entry = Trim(list.substr(begin, end - begin));
    if (!entry.empty()) entries.emplace_back(entry);
    begin = end + 1;
  }
  return entries;
}

bool IsServerAllowed(std::string_view list, std::string_view host) {
  if (host.empty()) return false;
  for (const std::string& entry : AllowedServerEntries(list)) {
    // The host is compared untrimmed, so blanks around it prevent a match with a named entry.
    if (entry == "*" || SameHost(entry, host)) return true;
  }
  return false;
}

std::string WithAllowedServer(std::string_view list, std::string_view host) {
  const std::string_view trimmed = Trim(host);
  // A ';' inside the host would split into several entries when the list is next read.
  if (trimmed.empty() || trimmed.find(';') != std::string_view::npos || IsServerAllowed(list, trimmed)) {
    return std::string(list);
  }
  std::string result(Trim(list));
  // A list already ending in ';' gets no second one: "a; " with host "b" becomes "a;b".
  if (!result.empty() && result.back() != ';') result += ';';
  result += trimmed;
  return result;
}

}  // namespace horalink::platform
