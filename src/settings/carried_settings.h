// The Configurator's settings carried on the command line of an elevated
// start of itself, so that the administrator sees and saves what the user
// typed. The elevated process reads them as outside input: every key must
// be one the Configurator writes (kSettings) and every value fit its row.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace horalink::settings {

// The first word of such a command line.
inline constexpr std::string_view kCarrySwitch = "/save";

// The longest value carried, in bytes of UTF-8.
inline constexpr size_t kMaxCarriedValueBytes = 1024;

// One key and its value as the window shows it.
struct TCarriedSetting {
  std::string Key;
  std::string Value;
  bool operator==(const TCarriedSetting&) const = default;
};
using TCarriedSettings = std::vector<TCarriedSetting>;

// The command line's arguments for settings: kCarrySwitch, then one word
// "Key=Value" for each, the value's bytes other than letters, digits and
// ".-_:" written as %XX. No word holds a blank or a quote.
std::string FormatCarriedSettings(const TCarriedSettings& settings);

// The settings of arguments made by FormatCarriedSettings; nothing when the
// arguments do not start with kCarrySwitch or any word is not right: a key
// the Configurator does not write or given twice, a bad escape, a value
// that is not UTF-8, holds a control character or is longer than
// kMaxCarriedValueBytes, an integer key's value other than at most nine
// digits (SyncMethod also within its range), a boolean other than 0 or 1.
std::optional<TCarriedSettings> ParseCarriedSettings(std::string_view arguments);

// The value carried for key, or nullptr.
const std::string* FindCarried(const TCarriedSettings& settings, std::string_view key);

}  // namespace horalink::settings
