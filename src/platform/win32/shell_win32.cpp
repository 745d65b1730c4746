// The shell on Windows: ShellExecuteW.
#include <windows.h>
#include <shellapi.h>

#include <memory>

#include "platform/shell.h"
#include "platform/win32/text_win32.h"

namespace horalink::platform {
namespace {

static_assert(kShowHide == SW_HIDE && kShowNormal == SW_SHOWNORMAL && kShowCurrentSize == SW_SHOW);

// An empty text stands for none, which the API takes as a null pointer.
const wchar_t* OrNull(const std::wstring& text) { return text.empty() ? nullptr : text.c_str(); }

class Win32Shell final : public IShell {
 public:
  void Execute(TNativeWindowHandle owner, const std::string& verb, const std::string& file,
               const std::string& parameters, const std::string& directory, int show_command) override {
    const std::wstring wide_verb = win32::Utf8ToWide(verb);
    const std::wstring wide_file = win32::Utf8ToWide(file);
    const std::wstring wide_parameters = win32::Utf8ToWide(parameters);
    const std::wstring wide_directory = win32::Utf8ToWide(directory);
    ShellExecuteW(reinterpret_cast<HWND>(owner), OrNull(wide_verb), wide_file.c_str(), OrNull(wide_parameters),
                  OrNull(wide_directory), show_command);
  }
};

}  // namespace

std::unique_ptr<IShell> CreateShell() { return std::make_unique<Win32Shell>(); }

}  // namespace horalink::platform
