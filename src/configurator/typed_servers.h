// Which servers of the Configurator's server field an administrator typed,
// and on which port they go on the time service's list of allowed servers.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace horalink::configurator {

// A server or port that the window showed before anyone typed is nobody's
// choice in particular: read from Settings.ini, which every user may write,
// or carried on the command line of an elevated start, which the user who
// started it chose. Only what was typed over them counts.
class TTypedServers {
 public:
  // A server list and a port field's text that the window showed untyped.
  void AddShown(std::string_view servers, std::string_view port);

  // The names of servers (a server list, see sync/server_list.h) that were
  // not shown, in their order, leaving out the wildcard and any name the
  // time service refuses as written.
  std::vector<std::string> TypedNames(std::string_view servers) const;

  // The port the typed names go on the list with: the port field's value
  // when it differs from every port shown (0 when it is no number), else
  // the standard port.
  int PortFor(std::string_view port) const;

 private:
  std::vector<std::string> shown_names_;
  std::vector<std::string> shown_ports_;
};

}  // namespace horalink::configurator
