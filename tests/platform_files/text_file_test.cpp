// Text files as lines: ANSI bytes on disk, CR LF after each written line, a
// NUL that ends the text, and the errors that name the file.
#include <gtest/gtest.h>

#include "platform/text_file.h"
#include "support/fake_file_system.h"

namespace horalink::platform {
namespace {

using Lines = std::vector<std::string>;

TEST(TextFileTest, LinesAreStoredAsAnsiBytesWithCrLfAfterEach) {
  testing::FakeFileSystem files;
  SaveTextLines(files, "C:\\Agent\\Log.txt", {"Синхронизация выполнена", "", "ok"});
  EXPECT_EQ(files.Files["C:\\Agent\\Log.txt"],
            "\xD1\xE8\xED\xF5\xF0\xEE\xED\xE8\xE7\xE0\xF6\xE8\xFF \xE2\xFB\xEF\xEE\xEB\xED\xE5\xED\xE0\r\n\r\nok\r\n");
  EXPECT_EQ(LoadTextLines(files, "C:\\Agent\\Log.txt", 1 << 20), (Lines {"Синхронизация выполнена", "", "ok"}));

  SaveTextLines(files, "C:\\Agent\\Log.txt", {});
  EXPECT_EQ(files.Files["C:\\Agent\\Log.txt"], "");
}

// A NUL ends a text file's text, as it ends a C string.
TEST(TextFileTest, ANulEndsTheText) {
  testing::FakeFileSystem files;
  const std::pair<std::string, Lines> cases[] = {
      {std::string("a\r\nb\0c\r\nd", 9), {"a", "b"}},
      {std::string("\0a", 2), {}},
      {"a\rb\n", {"a", "b"}},
  };
  for (const auto& [bytes, lines] : cases) {
    files.Files["C:\\Work\\Log.txt"] = bytes;
    EXPECT_EQ(LoadTextLines(files, "Log.txt", 1 << 20), lines) << bytes;
  }
}

TEST(TextFileTest, CreateEmptyFileEmptiesAnExistingFile) {
  testing::FakeFileSystem files;
  files.Files["C:\\Work\\Log.txt"] = "old\r\n";
  CreateEmptyFile(files, "Log.txt");
  EXPECT_EQ(files.Files["C:\\Work\\Log.txt"], "");
}

TEST(TextFileTest, FailuresNameTheFullPathAndTheCause) {
  testing::FakeFileSystem files;
  files.Files["C:\\Work\\Log.txt"] = "old\r\n";
  files.ReadOnly.insert("C:\\Work\\Log.txt");
  files.FailureCause = "Access is denied.  ";
  try {
    SaveTextLines(files, "Log.txt", {"new"});
    ADD_FAILURE() << "no error";
  } catch (const EFCreateError& e) {
    EXPECT_EQ(e.Message(), "Cannot create file \"C:\\Work\\Log.txt\". Access is denied");
  }
  EXPECT_EQ(files.Files["C:\\Work\\Log.txt"], "old\r\n");

  try {
    LoadTextLines(files, "Missing.txt", 1 << 20);
    ADD_FAILURE() << "no error";
  } catch (const EFOpenError& e) {
    EXPECT_EQ(e.Message(), "Cannot open file \"C:\\Work\\Missing.txt\". The system cannot find the file specified");
  }
}

}  // namespace
}  // namespace horalink::platform
