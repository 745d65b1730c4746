// Fuzzes the install's reading of an older package's Settings.ini, which users
// could write: any bytes give a file of the settings table's keys alone, in
// printable ASCII lines, that moves to itself again (nothing else rides along).
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "settings/ini_text.h"
#include "settings/settings_keys.h"
#include "time_service/settings_move.h"

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace horalink;
  const std::string_view old(reinterpret_cast<const char*>(data), size);
  const std::string moved = time_service::MovedSettingsText(old);
  if (moved.empty()) return 0;
  Check(moved.size() <= size + 64);
  // Lines of printable ASCII, each ended by CR LF: the section, then keys.
  size_t lines = 0;
  for (size_t at = 0; at < moved.size();) {
    const size_t end = moved.find("\r\n", at);
    Check(end != std::string::npos);
    const std::string_view line(moved.data() + at, end - at);
    for (const char c : line) Check(c >= 0x20 && c <= 0x7E);
    if (lines == 0) {
      Check(line == "[Settings]");
    } else {
      const size_t equals = line.find('=');
      Check(equals != std::string_view::npos);
      bool known = false;
      for (const settings::TSettingRow& row : settings::kSettings) known = known || row.Key == line.substr(0, equals);
      Check(known);
    }
    ++lines;
    at = end + 2;
  }
  Check(lines >= 2 && lines <= 1 + std::size(settings::kSettings));
  Check(time_service::MovedSettingsText(moved) == moved);
  return 0;
}
