// The servers of one setting: names separated by ';' or blanks, tried in order.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace horalink::sync {

// The names of a server list in their order, without the separators (';',
// blank, tab) and without repeats (compared without regard to ASCII case).
// An IPv6 literal stands as written, bracketed or not ("::1", "[::1]").
// A text with one name gives that name.
std::vector<std::string> ParseServerList(std::string_view text);

}  // namespace horalink::sync
