// Fuzzes the settings file: any file content is read, then one key is written.
// No input may crash or hang; the written key must read back, every other key
// must read as before, and no line of the file may be lost.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "platform/text_lines.h"
#include "settings/ini_file.h"
#include "settings/integer_text.h"
#include "settings/settings_keys.h"
#include "support/fake_file_system.h"

namespace {

using namespace horalink;

constexpr const char* kPath = "C:\\Horalink\\Settings.ini";
// The default that tells a missing key: no value read from a file holds a NUL.
const std::string kMissing("\0", 1);

constexpr std::array<std::string_view, 14> kKeys = {
    settings::keys::LastServer,   settings::keys::LastPort,      settings::keys::LastTimeOut,
    settings::keys::MinutesTimerInterval, settings::keys::SyncHours, settings::keys::SyncMinutes,
    settings::keys::FlashInterval, settings::keys::LogStrQty,    settings::keys::LockPort,
    settings::keys::RegAllUsers,  settings::keys::ShowTrayIcon,  settings::keys::Log,
    settings::keys::SyncMethod,   settings::keys::DailyTimerInterval,
};

void Check(bool condition) {
  if (!condition) std::abort();
}

// Whether after is before with text inserted at one place, and maybe a CR LF
// just before it where before had no line end.
bool IsBeforeWithInsertion(const std::string& before, const std::string& after, const std::string& text) {
  for (size_t at = after.find(text); at != std::string::npos; at = after.find(text, at + 1)) {
    std::string rebuilt = after.substr(0, at) + after.substr(at + text.size());
    if (rebuilt == before) return true;
    if (at >= 2 && rebuilt.compare(at - 2, 2, "\r\n") == 0 && rebuilt.erase(at - 2, 2) == before) return true;
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 3) return 0;
  const std::string_view key = kKeys[data[0] % kKeys.size()];
  const std::string_view section = (data[0] & 0x80) != 0 ? "SETTINGS" : "Settings";
  // The value written: up to 31 characters of a plain alphabet, which reads back as it is.
  const size_t value_length = std::min<size_t>(data[1] % 32, size - 2);
  std::string value;
  for (size_t i = 0; i < value_length; ++i) {
    static constexpr std::string_view kPlain = "abcXYZ0123456789.-_";
    value += kPlain[data[2 + i] % kPlain.size()];
  }
  const std::string file(reinterpret_cast<const char*>(data) + 2 + value_length, size - 2 - value_length);

  testing::FakeFileSystem files;
  files.Files[kPath] = file;
  settings::TIniFile ini(files, kPath);

  std::array<std::string, kKeys.size()> before;
  for (size_t i = 0; i < kKeys.size(); ++i) {
    before[i] = ini.ReadString(settings::kSection, kKeys[i], kMissing);
    Check(before[i].size() <= settings::kMaxValueLength * 3);  // 2047 characters, each at most 3 UTF-8 bytes
  }
  const size_t key_index = static_cast<size_t>(std::find(kKeys.begin(), kKeys.end(), key) - kKeys.begin());
  const std::string& old_text = before[key_index] == kMissing ? std::string() : before[key_index];
  Check(ini.ReadInteger(settings::kSection, key, -7) == settings::TextToIntegerOr(old_text, -7));
  Check(ini.ReadBool(settings::kSection, key, true) == (settings::TextToIntegerOr(old_text, 1) != 0));

  ini.WriteString(section, key, value);
  const std::string& after = files.Files[kPath];
  Check(ini.ReadString(settings::kSection, key, kMissing) == value);
  for (size_t i = 0; i < kKeys.size(); ++i) {
    if (kKeys[i] != key) Check(ini.ReadString(settings::kSection, kKeys[i], kMissing) == before[i]);
  }

  const std::string key_line = std::string(key) + "=" + value + "\r\n";
  if (before[key_index] == kMissing) {
    // Inserted: into the section, or with a new section at the end.
    Check(IsBeforeWithInsertion(file, after, key_line) ||
          IsBeforeWithInsertion(file, after, "[" + std::string(section) + "]\r\n" + key_line));
  } else {
    // Replaced: one line differs, and it is the key's.
    const std::vector<std::string> old_lines = platform::SplitLines(file);
    const std::vector<std::string> new_lines = platform::SplitLines(after);
    Check(old_lines.size() == new_lines.size());
    size_t changed = 0;
    for (size_t i = 0; i < old_lines.size(); ++i) {
      if (old_lines[i] == new_lines[i]) continue;
      ++changed;
      Check(new_lines[i] == std::string_view(key_line).substr(0, key_line.size() - 2));
    }
    Check(changed <= 1);
  }
  return 0;
}
