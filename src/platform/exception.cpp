// Helpers shared by the error classes.
#include "platform/exception.h"

namespace horalink {

std::string TrimSystemMessage(std::string text) {
  while (!text.empty()) {
    const auto c = static_cast<unsigned char>(text.back());
    if (c <= ' ' || c == '.' || c == 0x7F) {
      text.pop_back();
    } else {
      break;
    }
  }
  return text;
}

}  // namespace horalink
