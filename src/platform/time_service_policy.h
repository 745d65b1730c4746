// The machine's list of servers the time service may be asked to use: one
// text of entries separated by ';', blanks around an entry and empty entries
// ignored; host names compare without regard to ASCII case; an entry "*"
// allows any server.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace horalink::platform {

// The list's entries, trimmed, empty ones dropped, in their order.
std::vector<std::string> AllowedServerEntries(std::string_view list);

// True when host is on the list or the list holds "*". An empty list allows nothing.
bool IsServerAllowed(std::string_view list, std::string_view host);

// The list with host added at its end; unchanged when host is already allowed
// or is empty or holds ';'.
std::string WithAllowedServer(std::string_view list, std::string_view host);

}  // namespace horalink::platform
