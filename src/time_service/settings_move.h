// HoralinkService.exe's install-time commands on the settings:
// "--prepare-settings" makes the machine's settings folder the
// administrators' before the package writes into it and copies there the
// settings an older package kept in the install folder, without following
// links; "--remove-old-settings", the install's last step, deletes that
// older package's files, so that an upgrade that fails before leaves them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace horalink::time_service {

inline constexpr char kPrepareSettingsOption[] = "--prepare-settings";
inline constexpr char kRemoveOldSettingsOption[] = "--remove-old-settings";

// Whether the program's arguments (its own name not among them) are the
// command: the option alone. The command takes no paths: it works on the
// program's own folder and the system's ProgramData.
bool IsPrepareSettingsCommand(const std::vector<std::string>& arguments);
bool IsRemoveOldSettingsCommand(const std::vector<std::string>& arguments);

// The machine's settings folder (%ProgramData%\Horalink) as found. Any user
// may make a folder in ProgramData, so it may have been made before the
// install by someone who keeps the right to change it, or be a link to
// another folder.
struct TDataFolderFacts {
  bool Exists = false;
  bool ReparsePoint = false;  // a junction or a symbolic link
  bool Directory = false;
  // Owner SYSTEM, Administrators or the account the command runs as (SYSTEM
  // in the install).
  bool OwnedByAdministrators = false;
  // The folder's rights let nobody but those write, add, delete or change
  // rights, in it or on what is made in it later.
  bool OnlyAdministratorsWrite = false;
};

// The settings folder's rights, as this command makes it and as the package
// locks it: owner Administrators; SYSTEM and Administrators full control,
// inherited by everything in it; users list the folder and read (not run)
// what is in it.
inline constexpr char kDataFolderSddl[] = "O:BAG:SYD:PAI(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)(A;;0x1200a9;;;BU)(A;OICIIO;FR;;;BU)";

enum class TDataFolderStep {
  Create,  // there is none: make it with the administrators' rights
  Keep,    // the administrators' already, from an earlier install
  // Someone else's, or a link: renamed aside untouched (never followed,
  // never emptied) to a name no one can make first, and a new one made in
  // its place.
  MoveAsideAndCreate,
};

TDataFolderStep DataFolderStep(const TDataFolderFacts& folder);

enum class TMoveAsideResult {
  Moved,
  NameTaken,  // something has the new name already
  Failed,
};

// The old Settings.ini in the install folder as opened, the link itself
// rather than what it points to. Users could write that file.
struct TOldFileFacts {
  bool ReparsePoint = false;
  bool Directory = false;
  uint32_t LinkCount = 0;
  // Its final path is the install folder's Settings.ini itself (not another
  // file a link leads to, where a system follows links anyway).
  bool InsideInstallFolder = false;
};

// Only a regular file, not a link, with one name, directly in the install
// folder is read; anything else leaves the defaults.
bool IsOldSettingsFileTrusted(const TOldFileFacts& file);

// The largest old file read: Settings.ini holds some twenty short keys.
inline constexpr uint64_t kMaxOldSettingsBytes = 64 * 1024;

// The new settings file made from the old file's bytes: only the keys of the
// settings table (settings/settings_keys.h), in its [Settings] section, in
// the table's order, each with a value of its kind: an integer key's value
// as the number the programs read from it (within the installer's range
// where the key has one), a text key's value of printable ASCII without
// quotes only.
// Anything else in the old file (other sections, other keys, comments,
// streams of junk) is left behind. Empty when no key is taken.
std::string MovedSettingsText(std::string_view old_bytes);

// The files the command works on, as SYSTEM during the install.
class IMachineDataFiles {
 public:
  virtual ~IMachineDataFiles() = default;
  virtual TDataFolderFacts DataFolder() = 0;
  // Renames the settings folder (the link itself, if it is one) to
  // aside_name, a name beside it in the same folder.
  virtual TMoveAsideResult MoveDataFolderAside(const std::string& aside_name) = 0;
  // Makes the settings folder with the administrators' rights; false when
  // something already has its name or it cannot be made.
  virtual bool CreateDataFolder() = 0;
  virtual bool DataSettingsExist() = 0;
  // The old Settings.ini's bytes when IsOldSettingsFileTrusted takes the
  // file as opened and it holds at most max_bytes; nothing otherwise.
  virtual std::optional<std::string> ReadOldSettings(uint64_t max_bytes) = 0;
  // Makes the new Settings.ini (never over an existing one); false when it cannot.
  virtual bool WriteDataSettings(std::string_view bytes) = 0;
  // Deletes the old Settings.ini and Log.txt from the install folder (a link
  // itself, never what it points to: a name whose final path is elsewhere is
  // left), whatever was read.
  virtual void DeleteOldFiles() = 0;
};

enum class TPrepareSettingsResult {
  Done,
  DataFolderUnsafe,  // the folder could not be made the administrators' (the install fails)
  CannotWrite,       // the moved settings could not be written (the install fails)
};

// Makes the settings folder safe (DataFolderStep; a folder that reappears
// between the steps is looked at again, a few times), then, when it holds no
// Settings.ini, copies the old one's keys there (MovedSettingsText). The old
// files stay.
TPrepareSettingsResult RunPrepareSettingsCommand(IMachineDataFiles& files);

// Deletes the old files, once the install has done everything else.
void RunRemoveOldSettingsCommand(IMachineDataFiles& files);

}  // namespace horalink::time_service
