// The process service: the executable's directory and the first command-line argument.
#include <gtest/gtest.h>

#include "platform/file_system.h"
#include "platform/process.h"

namespace horalink::platform {
namespace {

// Checks the functions that take command lines and paths apart with tables of plain strings, so
// those cases give the same results on every system. The process service is then checked against
// the running test program itself: its path, its first argument and the system's directory.
// Directories are expected to end with their delimiter, so a file name can be appended directly.
TEST(FirstCommandLineArgumentTest, WordsAreSplitAtBlanksAndControlCharactersAndQuotesGroup) {
  struct Case {
    const char* command_line;
    const char* first_argument;
  };
  const Case cases[] = {
      {"", ""},
      {"HoralinkAgent.exe", ""},
      {"HoralinkAgent.exe   ", ""},
      {"HoralinkAgent.exe /onstart", "/onstart"},
      {"\"C:\\Program Files\\Horalink\\HoralinkAgent.exe\" /onstart", "/onstart"},
      {"\"C:\\Program Files\\Horalink\\HoralinkAgent.exe\"/onstart", ""},  // a closing quote does not end the word
      {"agent.exe \t /onstart /second", "/onstart"},
      {"agent.exe\t/onstart\x01x", "/onstart"},
      {"agent.exe \"/on start\" x", "/on start"},
      {"agent.exe /on\"st\"art", "/onstart"},
      {"agent.exe \"/onstart", "/onstart"},  // a quote left open runs to the end
      {"agent.exe \"\" /onstart", ""},       // an empty quoted word is an empty argument
      {"  agent.exe   /ONSTART", "/ONSTART"},
      {"\"C:\\Horalink\\Агент.exe\" /параметр", "/параметр"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FirstCommandLineArgument(c.command_line), c.first_argument) << c.command_line;
  }
}

// Unlike the first argument, the rest is not parsed: quotes, double blanks and a trailing blank
// stay. Only the blanks between the program name and the first argument go, so a name followed by
// blank, tab, two blanks and /save gives text that starts at /save.
TEST(CommandLineArgumentsTest, EverythingAfterTheProgramNameAsItStands) {
  const std::pair<const char*, const char*> cases[] = {
      {"", ""},
      {"Horalink.exe", ""},
      {"\"C:\\Program Files\\Horalink\\Horalink.exe\" /save LastPort=1", "/save LastPort=1"},
      {"Horalink.exe \t  /save  a=\"b c\" ", "/save  a=\"b c\" "},
      {"\"C:\\Program Files\\Horalink.exe\"/save", ""},  // the quote does not end the name
  };
  for (const auto& [command_line, arguments] : cases) {
    EXPECT_EQ(CommandLineArguments(command_line), arguments) << command_line;
  }
}

// The last of any of the given delimiters counts and is kept. With backslash and colon,
// C:/odd/Horalink.exe gives C: because the slash is not among them; a path with no delimiter gives
// an empty string.
TEST(ExtractFileDirectoryTest, KeepsEverythingUpToTheLastDelimiter) {
  struct Case {
    const char* path;
    const char* delimiters;
    const char* directory;
  };
  const Case cases[] = {
      {"C:\\Program Files\\Horalink\\Horalink.exe", "\\:", "C:\\Program Files\\Horalink\\"},
      {"C:Horalink.exe", "\\:", "C:"},
      {"\\\\server\\share\\Horalink.exe", "\\:", "\\\\server\\share\\"},
      {"Horalink.exe", "\\:", ""},
      {"C:/odd/Horalink.exe", "\\:", "C:"},
      {"/opt/horalink/bin/horalink-sync", "/", "/opt/horalink/bin/"},
  };
  for (const Case& c : cases) EXPECT_EQ(ExtractFileDirectory(c.path, c.delimiters), c.directory) << c.path;
}

TEST(ProcessServiceTest, TheExecutableIsThisTestProgramInItsDirectory) {
  auto process = CreateProcessService();
  const std::string path = process->ExecutablePath();
  const std::string directory = process->ExecutableDirectory();
  ASSERT_FALSE(directory.empty());
  EXPECT_EQ(path.substr(0, directory.size()), directory);
  // The search starts after the directory, so a folder that happens to carry the program's name
  // cannot satisfy it.
  EXPECT_NE(path.find("platform_file_tests", directory.size()), std::string::npos) << path;
#ifdef _WIN32
  EXPECT_EQ(directory.back(), '\\');
  EXPECT_EQ(path.find('/'), std::string::npos) << path;
#else
  EXPECT_EQ(directory.front(), '/');
  EXPECT_EQ(directory.back(), '/');
#endif
}

TEST(ProcessServiceTest, TheSystemDirectoryIsAbsoluteAndHoldsTheSystemsPrograms) {
  auto process = CreateProcessService();
  const std::string system = process->SystemDirectory();
  ASSERT_FALSE(system.empty());
  auto files = CreateFileSystem();
#ifdef _WIN32
  ASSERT_GE(system.size(), 4u);
  EXPECT_EQ(system.substr(1, 2), ":\\") << system;
  EXPECT_EQ(system.back(), '\\');
  EXPECT_TRUE(files->FileExists(system + "control.exe")) << system;
#else
  EXPECT_EQ(system.front(), '/');
  EXPECT_EQ(system.back(), '/');
  EXPECT_TRUE(files->FileExists(system + "env")) << system;
#endif
}

TEST(ProcessServiceTest, TheFirstArgumentIsTheOneThisProgramWasGiven) {
  // GoogleTest keeps this copy from before it removes its own flags from argv, so it still matches
  // the real command line when a flag such as --gtest_filter comes first.
  const std::vector<std::string> arguments = ::testing::internal::GetArgvs();
  auto process = CreateProcessService();
  EXPECT_EQ(process->FirstArgument(), arguments.size() > 1 ? arguments[1] : "");
}

}  // namespace
}  // namespace horalink::platform
