// Reading the INI layout: the finer points, each as the Windows profile functions read it.
#include <gtest/gtest.h>

#include "platform/ansi_code_page.h"
#include "settings/ini_file.h"
#include "support/fake_file_system.h"
#include "tricky_ini_files.h"

namespace horalink::settings {
namespace {

TEST(IniReadTest, TrickyFilesReadAsTheProfileFunctionsReadThem) {
  horalink::testing::FakeFileSystem files;
  const TIniFile ini(files, "C:\\Horalink\\Settings.ini");
  for (const testing::TTrickyIniFile& file : testing::TrickyIniFiles()) {
    files.Files[ini.FileName()] = file.bytes;
    EXPECT_EQ(ini.ReadString(file.section, file.key, "DEF"), platform::AnsiToUtf8(file.answer)) << file.name;
  }
}

}  // namespace
}  // namespace horalink::settings
