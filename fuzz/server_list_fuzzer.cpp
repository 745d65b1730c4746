// Fuzzes the reading of a server list as Settings.ini or a command line
// gives it, of each name as an address literal, and of the machine's
// allowed-servers list with those names, and of the install's
// "--allow-servers" command with the text as its names: no input may crash or
// hang; the names are pieces of the text, without separators or repeats; a
// literal written back reads as the same address; the list the command makes
// allows every name it could take.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ascii_case.h"
#include "platform/network.h"
#include "sync/server_list.h"
#include "time_service_link/time_service_policy.h"
#include "time_service/allow_servers_command.h"

namespace {

void Require(bool condition) {
  if (!condition) std::abort();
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
    for (size_t j = 0; j < i; ++j) Require(!horalink::platform::SameIgnoringAsciiCase(names[j], name));

    if (const auto address = horalink::platform::ParseAddressLiteral(name)) {
      const auto again = horalink::platform::ParseAddressLiteral(horalink::platform::FormatAddress(*address));
      Require(again.has_value() && *again == *address);
    }
    // The same text as an administrator's list, asked for each name.
    (void)horalink::time_service_link::IsServerAllowed(text, name, 123);
    (void)horalink::time_service_link::IsRefusedServerText(name);
  }
  (void)horalink::time_service_link::AllowedServerEntries(text);

  // The text as the install's command line gives the names, split at blanks,
  // put before the text as a list.
  std::vector<std::string> arguments = {horalink::time_service::kAllowServersOption, "1123"};
  size_t begin = 0;
  while (begin < text.size()) {
    const size_t end = std::min(text.find(' ', begin), text.size());
    if (end > begin) arguments.emplace_back(text.substr(begin, end - begin));
    begin = end + 1;
  }
  const auto command = horalink::time_service::ParseAllowServersCommand(arguments);
  Require(command.has_value() && command->Port == 1123);
  const std::string list = horalink::time_service_link::WithServersFirst(text, command->Servers, command->Port);
  for (const std::string& name : names) {
    const bool takes = !horalink::time_service_link::WithAllowedServer("", name, 1123).empty();
    Require(!takes || horalink::time_service_link::IsServerAllowed(list, name, 1123));
  }
  return 0;
}
