// Fuzzes the reading of a server list as Settings.ini or a command line
// gives it, of each name as an address literal, and of the machine's
// allowed-servers list with those names: no input may crash or hang; the
// names are pieces of the text, without separators or repeats; a literal
// written back reads as the same address.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/network.h"
#include "sync/server_list.h"
#include "sync/time_service_policy.h"

namespace {

void Require(bool condition) {
  if (!condition) std::abort();
}

bool SameIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    const auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto names = horalink::sync::ParseServerList(text);
  for (size_t i = 0; i < names.size(); ++i) {
    const std::string& name = names[i];
    Require(!name.empty());
    Require(name.find_first_of("; \t") == std::string::npos);
    Require(text.find(name) != std::string_view::npos);
    for (size_t j = 0; j < i; ++j) Require(!SameIgnoringCase(names[j], name));

    if (const auto address = horalink::platform::ParseAddressLiteral(name)) {
      const auto again = horalink::platform::ParseAddressLiteral(horalink::platform::FormatAddress(*address));
      Require(again.has_value() && *again == *address);
    }
    // The same text as an administrator's list, asked for each name.
    (void)horalink::sync::IsServerAllowed(text, name, 123);
    (void)horalink::sync::IsRefusedServerText(name);
  }
  (void)horalink::sync::AllowedServerEntries(text);
  return 0;
}
