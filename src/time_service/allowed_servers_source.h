// Where the time service reads the machine's list of allowed servers from.
#pragma once

#include <string>

namespace horalink::time_service {

class IAllowedServersSource {
 public:
  virtual ~IAllowedServersSource() = default;
  // The list as stored (entries separated by ';'); empty when it is missing
  // or cannot be read, which allows nothing.
  virtual std::string ReadAllowedServers() = 0;
};

}  // namespace horalink::time_service
