// The result log Log.txt: its lines under the cap, and the appends, loads and
// clears that hold the file for themselves across their read and write.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_system.h"

namespace horalink::agent {

// The largest log read, in bytes; a larger one is refused (EFOpenError)
// rather than read into memory. The largest cap, 99999 lines of some 60
// bytes, is about 6 MB.
inline constexpr uint64_t kMaxLogFileBytes = uint64_t {64} << 20;

// The log's bytes after appending one line under the cap: while the log
// holds fewer lines than the cap the line is added; otherwise the oldest
// lines go first, as many as leave cap lines with the new one, however far
// the log exceeded the cap (a cap below 1 keeps the new line alone). The old bytes are split at CR
// LF, CR and LF, a NUL ends them; every line is written back with CR LF.
// Lines are bytes of the ANSI code page and pass through unchanged.
std::string AppendedLogText(std::string_view old_bytes, std::string_view new_line, int32_t cap);

// Appends one line (UTF-8) to the log under the cap, holding the file
// across the read and the replace (IExclusiveFile::Replace). Raises
// EFCreateError or EFOpenError (also for a log over kMaxLogFileBytes); the
// file then keeps its lines.
void AppendResultLogLine(platform::IFileSystem& files, const std::string& path, std::string_view line,
                         int32_t cap);

// The log's lines (UTF-8); an empty log file is created when there is none.
// Raises EFOpenError for a log over kMaxLogFileBytes.
std::vector<std::string> LoadResultLog(platform::IFileSystem& files, const std::string& path);

// Empties the log: a file of zero bytes. Raises EFCreateError; the file then keeps its lines.
void ClearResultLog(platform::IFileSystem& files, const std::string& path);

}  // namespace horalink::agent
