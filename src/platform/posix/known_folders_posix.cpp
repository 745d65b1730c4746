// The known folders on POSIX systems, by the XDG base directories: machine
// data under /var/lib, the user's own under $XDG_DATA_HOME or
// ~/.local/share. The programs here are always portable, so this only
// answers for completeness.
#include <cstdlib>
#include <memory>
#include <string>

#include "platform/known_folders.h"

namespace horalink::platform {
namespace {

std::string WithSlash(std::string path) {
  if (!path.empty() && path.back() != '/') path += '/';
  return path;
}

class PosixKnownFolders final : public IKnownFolders {
 public:
  std::string Path(TKnownFolder folder) override {
    switch (folder) {
      case TKnownFolder::ProgramData: return "/var/lib/";
      case TKnownFolder::LocalAppData: {
        const char* data_home = std::getenv("XDG_DATA_HOME");
        if (data_home != nullptr && data_home[0] == '/') return WithSlash(data_home);
        const char* home = std::getenv("HOME");
        if (home != nullptr && home[0] == '/') return WithSlash(home) + ".local/share/";
        return {};
      }
    }
    return {};
  }
};

}  // namespace

std::unique_ptr<IKnownFolders> CreateKnownFolders() { return std::make_unique<PosixKnownFolders>(); }

}  // namespace horalink::platform
