// The messages of the file errors, shared by every file system.
#include "platform/file_system.h"

namespace horalink::platform {

std::string CannotCreateFileMessage(std::string_view full_path, std::string_view cause) {
  return "Cannot create file \"" + std::string(full_path) + "\". " + TrimSystemMessage(std::string(cause));
}

std::string CannotOpenFileMessage(std::string_view full_path, std::string_view cause) {
  return "Cannot open file \"" + std::string(full_path) + "\". " + TrimSystemMessage(std::string(cause));
}

}  // namespace horalink::platform
