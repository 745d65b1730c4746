// The install's settings commands: the settings folder's checks, the old file's filter, the steps.
#include "time_service/settings_move.h"

#include "settings/ini_text.h"
#include "settings/integer_text.h"
#include "settings/ini_file.h"
#include "settings/settings_keys.h"
#include "platform/secure_random.h"
#include "product/product_info.h"

namespace horalink::time_service {

bool IsPrepareSettingsCommand(const std::vector<std::string>& arguments) {
  return arguments.size() == 1 && arguments[0] == kPrepareSettingsOption;
}

bool IsRemoveOldSettingsCommand(const std::vector<std::string>& arguments) {
  return arguments.size() == 1 && arguments[0] == kRemoveOldSettingsOption;
}

TDataFolderStep DataFolderStep(const TDataFolderFacts& folder) {
  if (!folder.Exists) return TDataFolderStep::Create;
  if (!folder.ReparsePoint && folder.Directory && folder.OwnedByAdministrators && folder.OnlyAdministratorsWrite) {
    return TDataFolderStep::Keep;
  }
  return TDataFolderStep::MoveAsideAndCreate;
}

bool IsOldSettingsFileTrusted(const TOldFileFacts& file) {
  return !file.ReparsePoint && !file.Directory && file.LinkCount == 1 && file.InsideInstallFolder;
}

namespace {

std::optional<std::string> TakenValue(const settings::TSettingRow& row, std::string_view stored) {
  if (row.Type == settings::TSettingType::Text) {
    // Blanks at either end would not read back (a value cut at a NUL keeps them).
    while (!stored.empty() && stored.front() == ' ') stored.remove_prefix(1);
    while (!stored.empty() && stored.back() == ' ') stored.remove_suffix(1);
    if (stored.empty() || stored.size() > settings::kMaxValueLength) return std::nullopt;
    // No quote: the profile functions would drop a pair of them around the
    // value written, and no server name holds one.
    for (const char c : stored) {
      if (c < 0x20 || c > 0x7E || c == '"' || c == '\'') return std::nullopt;
    }
    return std::string(stored);
  }
  const std::optional<int32_t> number = settings::TryTextToInteger(stored);
  if (!number) return std::nullopt;
  if (row.Range && (*number < row.Range->Min || *number > row.Range->Max)) return std::nullopt;
  return std::to_string(*number);
}

// Renames the folder to a name beside it that no one can know before: the
// folder's name, ".untrusted-" and 128 bits from the system's random source.
// A user could otherwise make every name the install would try and so fail
// it. A name found taken all the same is drawn again, a few times.
bool MoveAside(IMachineDataFiles& files) {
  constexpr int kAttempts = 3;
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    uint8_t random[16];
    if (!platform::FillSecureRandom(random, sizeof(random))) return false;
    std::string aside = std::string(product::kDataFolderName) + ".untrusted-";
    for (const uint8_t byte : random) {
      constexpr char kHex[] = "0123456789abcdef";
      aside += kHex[byte >> 4];
      aside += kHex[byte & 0xF];
    }
    switch (files.MoveDataFolderAside(aside)) {
      case TMoveAsideResult::Moved: return true;
      case TMoveAsideResult::NameTaken: break;
      case TMoveAsideResult::Failed: return false;
    }
  }
  return false;
}

}  // namespace

std::string MovedSettingsText(std::string_view old_bytes) {
  const settings::TIniText old_text(old_bytes);
  std::string moved;
  for (const settings::TSettingRow& row : settings::kSettings) {
    const std::optional<std::string_view> stored = old_text.Find(settings::kSection, row.Key);
    if (!stored) continue;
    const std::optional<std::string> value = TakenValue(row, *stored);
    if (!value) continue;
    moved = settings::TIniText(moved).WithValue(settings::kSection, row.Key, *value);
  }
  return moved;
}

TPrepareSettingsResult RunPrepareSettingsCommand(IMachineDataFiles& files) {
  // A user may make the folder again between two steps: look again, a few times.
  constexpr int kAttempts = 3;
  bool safe = false;
  for (int attempt = 0; attempt < kAttempts && !safe; ++attempt) {
    switch (DataFolderStep(files.DataFolder())) {
      case TDataFolderStep::Keep:
        safe = true;
        break;
      case TDataFolderStep::MoveAsideAndCreate:
        if (!MoveAside(files)) return TPrepareSettingsResult::DataFolderUnsafe;
        [[fallthrough]];
      case TDataFolderStep::Create:
        safe = files.CreateDataFolder();
        break;
    }
  }
  if (!safe) return TPrepareSettingsResult::DataFolderUnsafe;
  if (!files.DataSettingsExist()) {
    if (const std::optional<std::string> old_bytes = files.ReadOldSettings(kMaxOldSettingsBytes)) {
      const std::string moved = MovedSettingsText(*old_bytes);
      if (!moved.empty() && !files.WriteDataSettings(moved)) return TPrepareSettingsResult::CannotWrite;
    }
  }
  return TPrepareSettingsResult::Done;
}

void RunRemoveOldSettingsCommand(IMachineDataFiles& files) { files.DeleteOldFiles(); }

}  // namespace horalink::time_service
