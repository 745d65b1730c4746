// TIniFile: the settings accessor over the file services.
#include "settings/ini_file.h"

#include "platform/ansi_code_page.h"
#include "settings/ini_text.h"
#include "settings/integer_text.h"

namespace horalink::settings {
namespace {

// Program text as the file holds it: ANSI code page bytes, or UTF-8 (limited to
// what the code page holds, as every text of the program) in a file marked UTF-8.
std::string ToFileText(std::string_view text, bool file_is_utf8) {
  const std::string ansi = platform::Utf8ToAnsi(text);
  return file_is_utf8 ? platform::AnsiToUtf8(ansi) : ansi;
}

}  // namespace

TIniFile::TIniFile(platform::IFileSystem& files, std::string file_name)
    : files_(files), file_name_(std::move(file_name)) {}

std::string TIniFile::ReadString(std::string_view section, std::string_view key,
                                 std::string_view default_value) const {
  std::string bytes;
  try {
    bytes = files_.ReadFileBytes(file_name_, kMaxIniFileBytes);
  } catch (const platform::EFOpenError&) {
    return std::string(default_value);  // a file that cannot be read reads as missing
  }
  const TIniText text(bytes);
  const auto value = text.Find(ToFileText(section, text.IsUtf8()), ToFileText(key, text.IsUtf8()));
  if (!value) return std::string(default_value);
  std::string ansi = text.IsUtf8() ? platform::Utf8ToAnsi(*value) : std::string(*value);
  if (ansi.size() > kMaxValueLength) ansi.resize(kMaxValueLength);
  return platform::AnsiToUtf8(ansi);
}

int32_t TIniFile::ReadInteger(std::string_view section, std::string_view key, int32_t default_value) const {
  return TextToIntegerOr(ReadString(section, key, ""), default_value);
}

bool TIniFile::ReadBool(std::string_view section, std::string_view key, bool default_value) const {
  return ReadInteger(section, key, default_value ? 1 : 0) != 0;
}

void TIniFile::WriteString(std::string_view section, std::string_view key, std::string_view value) {
  std::unique_ptr<platform::IExclusiveFile> held;
  std::string old_bytes;
  try {
    held = files_.OpenExclusive(file_name_);
    old_bytes = held->ReadAll(kMaxIniFileBytes);
  } catch (const platform::EFCreateError&) {
    throw EIniFileException("Unable to write to " + file_name_);
  } catch (const platform::EFOpenError&) {
    // Writing over a file we could not read would lose its other keys.
    throw EIniFileException("Unable to write to " + file_name_);
  }
  // A line break would end the key's line early and make the rest a line of
  // its own; a read stops at a NUL anyway.
  value = value.substr(0, value.find_first_of(std::string_view("\r\n\0", 3)));

  const TIniText text(old_bytes);
  const std::string new_bytes = text.WithValue(ToFileText(section, text.IsUtf8()), ToFileText(key, text.IsUtf8()),
                                               ToFileText(value, text.IsUtf8()));
  try {
    held->Replace(new_bytes);
  } catch (const platform::EFCreateError&) {
    throw EIniFileException("Unable to write to " + file_name_);
  }
}

void TIniFile::WriteBool(std::string_view section, std::string_view key, bool value) {
  WriteString(section, key, value ? "1" : "0");
}

}  // namespace horalink::settings
