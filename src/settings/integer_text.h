// Conversion of a text to a signed 32-bit integer, decimal or hexadecimal.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/exception.h"

namespace horalink::settings {

// A text is not an integer: "'<text>' is not a valid integer value".
class EConvertError : public Exception {
 public:
  using Exception::Exception;
};

// The integer a text stands for, or nothing when it is not one. Accepted:
// leading spaces (code 32 only), one sign, then decimal digits (leading zeros
// allowed, -2147483648 to 2147483647) or a hexadecimal number after "$", "x",
// "X", "0x" or "0X" of at most eight significant digits, whose 32-bit pattern
// is read as signed ($FFFFFFFF is -1). Nothing may follow the digits.
std::optional<int32_t> TryTextToInteger(std::string_view text);

// The integer a text stands for, or default_value when it is not one.
int32_t TextToIntegerOr(std::string_view text, int32_t default_value);

// The integer a text stands for; raises EConvertError when it is not one.
int32_t TextToInteger(std::string_view text);

}  // namespace horalink::settings
