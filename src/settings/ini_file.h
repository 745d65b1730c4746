// TIniFile: the settings accessor, reading and writing keys of one INI file.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/exception.h"
#include "platform/file_system.h"

namespace horalink::settings {

// A write to the settings file could not be made: "Unable to write to <path>".
class EIniFileException : public Exception {
 public:
  using Exception::Exception;
};

// The longest value a read returns, in characters; the rest is cut off.
constexpr size_t kMaxValueLength = 2047;

// The largest settings file read, in bytes; a larger one is not read into
// memory at all, and reads as a file that cannot be read. Settings.ini holds
// some twenty short keys.
constexpr uint64_t kMaxIniFileBytes = uint64_t {1} << 20;

// An accessor bound to one file path. Creating it does not touch the file;
// every write is in the file when the write returns, so releasing it has
// nothing left to do. Text is UTF-8 here and ANSI code page bytes in the file.
class TIniFile {
 public:
  TIniFile(platform::IFileSystem& files, std::string file_name);

  const std::string& FileName() const { return file_name_; }

  // The key's text; default_value when the file, the section or the key is
  // missing or the file cannot be read (or is over kMaxIniFileBytes). At most
  // kMaxValueLength characters.
  std::string ReadString(std::string_view section, std::string_view key, std::string_view default_value) const;

  // The key's text as an integer; default_value when it is missing, empty or not a number.
  int32_t ReadInteger(std::string_view section, std::string_view key, int32_t default_value) const;

  // The key's integer compared with zero; default_value when it is missing or not a number.
  bool ReadBool(std::string_view section, std::string_view key, bool default_value) const;

  // Stores value as the key's text, creating the file, section and key as
  // needed; the file is replaced (IExclusiveFile::Replace) and keeps every
  // other line. The read, the change and the replace are one exclusive hold
  // of the file, so a writer in another program waits and neither loses the
  // other's key. A value is stored up to its first line break. Raises
  // EIniFileException when the file cannot be held, read or written; the
  // file then stays as it was.
  void WriteString(std::string_view section, std::string_view key, std::string_view value);

  // Stores "1" for true and "0" for false.
  void WriteBool(std::string_view section, std::string_view key, bool value);

 private:
  platform::IFileSystem& files_;
  std::string file_name_;
};

}  // namespace horalink::settings
