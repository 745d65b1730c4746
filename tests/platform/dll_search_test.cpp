// The DLL search limited to the system folder: a DLL planted beside the
// executable is found before and not searched for after.
#include <gtest/gtest.h>

#include "platform/dll_search.h"

#ifdef _WIN32
#include <windows.h>

#include <fstream>
#include <string>

namespace horalink::platform {
namespace {

std::wstring ExecutableDirectory() {
  wchar_t path[MAX_PATH] = {};
  GetModuleFileNameW(nullptr, path, MAX_PATH);
  std::wstring directory(path);
  return directory.substr(0, directory.find_last_of(L"\\/") + 1);
}

// The error of loading a DLL by bare name.
DWORD LoadError(const wchar_t* name) {
  SetLastError(0);
  HMODULE module = LoadLibraryW(name);
  const DWORD error = GetLastError();
  if (module != nullptr) FreeLibrary(module);
  return module != nullptr ? 0 : error;
}

TEST(DllSearch, APlantedDllBesideTheProgramIsNoLongerSearched) {
  const wchar_t kName[] = L"horalink_planted_probe.dll";
  const std::wstring planted = ExecutableDirectory() + kName;
  {
    std::ofstream file(planted.c_str(), std::ios::binary);
    file << "not a DLL";  // found, then refused as no program image
  }
  EXPECT_NE(LoadError(kName), static_cast<DWORD>(ERROR_MOD_NOT_FOUND)) << "found beside the program";

  EXPECT_TRUE(RestrictDllSearchToSystemFolder());
  EXPECT_EQ(LoadError(kName), static_cast<DWORD>(ERROR_MOD_NOT_FOUND));
  DeleteFileW(planted.c_str());
}

}  // namespace
}  // namespace horalink::platform
#else
TEST(DllSearch, NothingToLimitWithoutDlls) { EXPECT_FALSE(horalink::platform::RestrictDllSearchToSystemFolder()); }
#endif
