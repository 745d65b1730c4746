// The registry's error messages.
#include "platform/registry.h"

namespace horalink::platform {

ERegistryException ERegistryException::FailedToSetData(const std::string& value_name) {
  return ERegistryException("Failed to set data for '" + value_name + "'");
}

}  // namespace horalink::platform
