// The system's known folders: where machine-wide and per-user data belong.
#pragma once

#include <memory>
#include <string>

namespace horalink::platform {

// The known folders the programs keep data in.
enum class TKnownFolder {
  ProgramData,   // machine-wide data (FOLDERID_ProgramData)
  LocalAppData,  // this user's own data on this computer (FOLDERID_LocalAppData)
};

class IKnownFolders {
 public:
  virtual ~IKnownFolders() = default;

  // The folder's full path with its trailing separator, as the system
  // reports it for this user (never a guessed drive); empty when the system
  // cannot say.
  virtual std::string Path(TKnownFolder folder) = 0;
};

// The known folders of the system this program is built for.
std::unique_ptr<IKnownFolders> CreateKnownFolders();

}  // namespace horalink::platform
