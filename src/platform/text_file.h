// Text files as lists of lines: ANSI code page bytes on disk, UTF-8 lines inside.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_system.h"

namespace horalink::platform {

// The lines of a whole text file (split as SplitLines does), converted from
// the ANSI code page; a NUL ends the text. Raises EFOpenError, also for a
// file of more than max_bytes.
std::vector<std::string> LoadTextLines(IFileSystem& files, const std::string& path, uint64_t max_bytes);

// Writes lines as the whole file, each followed by CR LF, in the ANSI code
// page. Raises EFCreateError.
void SaveTextLines(IFileSystem& files, const std::string& path, const std::vector<std::string>& lines);

// Creates an empty file, or empties the one that exists. Raises EFCreateError.
void CreateEmptyFile(IFileSystem& files, const std::string& path);

}  // namespace horalink::platform
