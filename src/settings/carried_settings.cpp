// The Configurator's settings carried on its own command line.
#include "settings/carried_settings.h"

#include <algorithm>
#include <cstdint>
#include <optional>

#include "platform/utf8.h"
#include "settings/settings_keys.h"

namespace horalink::settings {
namespace {

// Turns a list of settings into one command-line string and back. FormatCarriedSettings writes the
// switch and then key=value words, percent-escaping the value bytes that IsPlain rejects.
// ParseCarriedSettings splits at spaces, unescapes each value and checks it against its kSettings
// row. Parsing is all or nothing: one bad word discards the whole line. Writer and reader share
// IsPlain, so a change there alters both sides at once.
constexpr char kHexDigits[] = "0123456789ABCDEF";
// Nine digits reach at most 999999999, which fits a signed 32-bit integer.
constexpr size_t kMaxIntegerDigits = 9;

// Space and '%' must stay out of this set, since they separate words and start an escape.
bool IsPlain(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' || c == '-' ||
         c == '_' || c == ':';
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// The bytes of an escaped value; nothing for a character that should have
// been escaped or a broken escape.
std::optional<std::string> Unescape(std::string_view text) {
  std::string value;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (IsPlain(c)) {
      value += c;
      continue;
    }
    // Both digits must exist: in "%4", i + 2 equals the size, so the value is refused.
    if (c != '%' || i + 2 >= text.size()) return std::nullopt;
    const int high = HexValue(text[i + 1]);
    const int low = HexValue(text[i + 2]);
    if (high < 0 || low < 0) return std::nullopt;
    // For "%2C" this gives 2 * 16 + 12 = 44, a comma.
    value += static_cast<char>(high * 16 + low);
    i += 2;
  }
  return value;
}

// Whether text is well-formed UTF-8 without control characters (C0, DEL, C1).
bool IsPrintableUtf8(std::string_view text) {
  // The loop has no step of its own and relies on ReadUtf8 to advance i.
  for (size_t i = 0; i < text.size();) {
    const std::optional<char32_t> code_point = platform::ReadUtf8(text, i);
    if (!code_point) return false;
    if (*code_point < 0x20 || (*code_point >= 0x7F && *code_point <= 0x9F)) return false;
  }
  return true;
}

// The row of a key the Configurator writes, or nullptr.
const TSettingRow* WrittenRow(std::string_view key) {
  for (const TSettingRow& row : kSettings) {
    if (row.Key == key) return (row.ReadBy & kReadByConfigurator) != 0 ? &row : nullptr;
  }
  return nullptr;
}

// Whether value fits the row: the type's form, and SyncMethod, which the
// window sets by choice, its range.
bool FitsRow(const TSettingRow& row, const std::string& value) {
  // The limit counts the unescaped bytes, not characters or the longer escaped form.
  if (value.size() > kMaxCarriedValueBytes || !IsPrintableUtf8(value)) return false;
  switch (row.Type) {
    case TSettingType::Text: return true;
    case TSettingType::Boolean: return value == "0" || value == "1";
    case TSettingType::Integer: {
      if (value.size() > kMaxIntegerDigits) return false;
      int64_t number = 0;
      for (char c : value) {
        if (c < '0' || c > '9') return false;
        number = number * 10 + (c - '0');
      }
      // Other integers may be empty or outside their row's range here; only their digits and
      // length are checked.
      if (row.Key != keys::SyncMethod) return true;
      return !value.empty() && row.Range && number >= row.Range->Min && number <= row.Range->Max;
    }
  }
  return false;
}

}  // namespace

std::string FormatCarriedSettings(const TCarriedSettings& settings) {
  std::string arguments(kCarrySwitch);
  for (const TCarriedSetting& setting : settings) {
    arguments += ' ';
    arguments += setting.Key;
    arguments += '=';
    for (const char c : setting.Value) {
      if (IsPlain(c)) {
        arguments += c;
      } else {
        // Unsigned first, because a negative char would shift to a negative index. Byte 0xC3
        // becomes "%C3".
        const auto byte = static_cast<unsigned char>(c);
        arguments += '%';
        arguments += kHexDigits[byte >> 4];
        arguments += kHexDigits[byte & 0x0F];
      }
    }
  }
  return arguments;
}

std::optional<TCarriedSettings> ParseCarriedSettings(std::string_view arguments) {
  // The longest line these settings make, with room to spare; more is not ours.
  constexpr size_t kMaxArgumentsBytes = 16384;
  if (arguments.size() > kMaxArgumentsBytes) return std::nullopt;
  TCarriedSettings settings;
  bool first = true;
  size_t pos = 0;
  while (pos < arguments.size()) {
    if (arguments[pos] == ' ') {
      ++pos;
      continue;
    }
    // For the last word find gives npos, which min turns into the end of the line.
    const size_t end = std::min(arguments.find(' ', pos), arguments.size());
    const std::string_view word = arguments.substr(pos, end - pos);
    pos = end;
    if (first) {
      if (word != kCarrySwitch) return std::nullopt;
      first = false;
      continue;
    }
    // The first '=' ends the key; a second one lands in the value, where Unescape refuses it.
    const size_t equals = word.find('=');
    if (equals == std::string_view::npos) return std::nullopt;
    const std::string_view key = word.substr(0, equals);
    const TSettingRow* row = WrittenRow(key);
    // An unknown key, a key the Configurator does not write and a repeated key each end the parse.
    if (row == nullptr || FindCarried(settings, key) != nullptr) return std::nullopt;
    std::optional<std::string> value = Unescape(word.substr(equals + 1));
    if (!value || !FitsRow(*row, *value)) return std::nullopt;
    settings.push_back(TCarriedSetting {std::string(key), std::move(*value)});
  }
  // Empty or blank input never met the switch, while the switch alone gives an empty list.
  if (first) return std::nullopt;
  return settings;
}

// The pointer leads into settings, so it must not outlive the list or a change to it.
const std::string* FindCarried(const TCarriedSettings& settings, std::string_view key) {
  for (const TCarriedSetting& setting : settings) {
    if (setting.Key == key) return &setting.Value;
  }
  return nullptr;
}

}  // namespace horalink::settings
