// Known folders for tests: fixed paths the test may change.
#pragma once

#include <string>

#include "platform/known_folders.h"

namespace horalink::testing {

class FakeKnownFolders final : public platform::IKnownFolders {
 public:
  std::string ProgramData = "C:\\ProgramData\\";
  std::string LocalAppData = "C:\\Users\\User\\AppData\\Local\\";

  std::string Path(platform::TKnownFolder folder) override {
    switch (folder) {
      case platform::TKnownFolder::ProgramData: return ProgramData;
      case platform::TKnownFolder::LocalAppData: return LocalAppData;
    }
    return {};
  }
};

}  // namespace horalink::testing
