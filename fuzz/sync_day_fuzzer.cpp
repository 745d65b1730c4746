// Fuzzes the reading of the day of the last successful sync, which the Agent
// keeps in the user's registry: no input may crash; a day read back writes
// as the same text.
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string_view>

#include "agent/daily_catch_up.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const std::optional<horalink::TLocalDateTime> day = horalink::agent::ParseSyncDay(text);
  if (day && horalink::agent::FormatSyncDay(*day) != text) std::abort();
  return 0;
}
