// The known folders on Windows: SHGetKnownFolderPath.
#include <windows.h>
#include <knownfolders.h>
#include <shlobj.h>

#include <memory>

#include "platform/known_folders.h"
#include "platform/win32/text_win32.h"

namespace horalink::platform {
namespace {

class Win32KnownFolders final : public IKnownFolders {
 public:
  std::string Path(TKnownFolder folder) override {
    PWSTR path = nullptr;
    // KF_FLAG_DEFAULT: the folder as it is (redirected or not); it is not
    // created here.
    const HRESULT result = SHGetKnownFolderPath(Id(folder), KF_FLAG_DEFAULT, nullptr, &path);
    std::wstring wide;
    if (SUCCEEDED(result) && path != nullptr) wide = path;
    CoTaskMemFree(path);
    if (wide.empty()) return {};
    if (wide.back() != L'\\') wide += L'\\';
    return win32::WideToUtf8(wide);
  }

 private:
  static REFKNOWNFOLDERID Id(TKnownFolder folder) {
    switch (folder) {
      case TKnownFolder::ProgramData: return FOLDERID_ProgramData;
      case TKnownFolder::LocalAppData: return FOLDERID_LocalAppData;
    }
    return FOLDERID_ProgramData;
  }
};

}  // namespace

std::unique_ptr<IKnownFolders> CreateKnownFolders() { return std::make_unique<Win32KnownFolders>(); }

}  // namespace horalink::platform
