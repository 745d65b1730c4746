// The process service on Windows: GetModuleFileNameW and the raw command line.
#include <windows.h>

#include "platform/process.h"
#include "platform/win32/text_win32.h"

namespace horalink::platform {
namespace {

// Answers questions about the running program from the system itself: where its file lies, what
// its command line held and where the system folder is. Text comes as UTF-16 and leaves as UTF-8;
// failed path lookups give an empty string.
class Win32ProcessService final : public IProcessService {
 public:
  std::string ExecutablePath() override {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
      const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
      if (length == 0) return {};
      // A length equal to the buffer size means the path was cut, so only a smaller one is
      // accepted. With 260 characters of room, a 300-character path returns 260 and the next try
      // has 520.
      if (length < path.size()) {
        path.resize(length);
        return win32::WideToUtf8(path);
      }
      path.resize(path.size() * 2);  // truncated: try a larger buffer
    }
  }

  std::string ExecutableDirectory() override { return ExtractFileDirectory(ExecutablePath(), "\\:"); }

  std::string FirstArgument() override {
    return FirstCommandLineArgument(win32::WideToUtf8(GetCommandLineW()));
  }

  std::string Arguments() override { return CommandLineArguments(win32::WideToUtf8(GetCommandLineW())); }

  std::string SystemDirectory() override {
    std::wstring path(MAX_PATH, L'\0');
    const UINT length = GetSystemDirectoryW(path.data(), static_cast<UINT>(path.size()));
    if (length == 0 || length >= path.size()) return {};
    path.resize(length);
    if (path.back() != L'\\') path += L'\\';
    return win32::WideToUtf8(path);
  }
};

}  // namespace

std::unique_ptr<IProcessService> CreateProcessService() { return std::make_unique<Win32ProcessService>(); }

}  // namespace horalink::platform
