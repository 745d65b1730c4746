// What every file system must do: whole-file reads and writes byte for byte,
// the one-step replace and, in a folder that refuses new files, the rewrite
// in place, exclusive holds, bounded reads, relative paths, read-only files,
// and the errors that name the full path and the system's cause.
#include "file_system_contract.h"

#include <string>
#include <vector>

namespace horalink::testing {

std::string FileSystemName(const ::testing::TestParamInfo<TFileSystemFactory>& info) { return info.param.Name; }

namespace {

using platform::EFCreateError;
using platform::EFOpenError;
using Names = std::vector<std::string>;

// The message of the error that action raises, or nothing when it raised none.
std::optional<std::string> ErrorOf(const std::function<void()>& action) {
  try {
    action();
  } catch (const Exception& e) {
    return e.Message();
  }
  return std::nullopt;
}

// Whether message is prefix followed by a cause of its own, trimmed of
// trailing blanks and full stops.
void ExpectPrefixAndCause(const std::optional<std::string>& message, const std::string& prefix) {
  ASSERT_TRUE(message.has_value()) << "no error for " << prefix;
  ASSERT_EQ(message->substr(0, prefix.size()), prefix);
  const std::string cause = message->substr(prefix.size());
  EXPECT_FALSE(cause.empty()) << *message;
  EXPECT_NE(cause.back(), '.') << *message;
  EXPECT_NE(cause.back(), ' ') << *message;
}

TEST_P(FileSystemContract, BytesWrittenAreReadBackExactly) {
  const std::string path = UnderTest().PathIn("Настройки.ini");  // a Cyrillic name reaches the system intact
  const std::string bytes("[Settings]\r\nA=\xC0\xFF\r\n\0tail\n\r", 23);
  EXPECT_FALSE(Files().FileExists(path));
  Files().WriteFileBytes(path, bytes);
  EXPECT_TRUE(Files().FileExists(path));
  EXPECT_EQ(UnderTest().Content(path), bytes);
  EXPECT_EQ(Files().ReadFileBytes(path, kNoBound), bytes);

  Files().WriteFileBytes(path, "shorter");
  EXPECT_EQ(Files().ReadFileBytes(path, kNoBound), "shorter");
  Files().WriteFileBytes(path, "");
  EXPECT_EQ(Files().ReadFileBytes(path, kNoBound), "");
  EXPECT_EQ(UnderTest().Names(), Names {"Настройки.ini"});
  EXPECT_FALSE(Files().FileExists(UnderTest().Directory()));  // a directory is not a file
}

TEST_P(FileSystemContract, ALargeFileIsReadWhole) {
  std::string bytes;
  for (int i = 0; bytes.size() < 3'000'000; ++i) bytes += "Line " + std::to_string(i) + "\r\n";
  Files().WriteFileBytes(UnderTest().PathIn("big.txt"), bytes);
  EXPECT_EQ(Files().ReadFileBytes(UnderTest().PathIn("big.txt"), kNoBound), bytes);
}

// A missing file cannot be read, and nothing can be created in a missing
// directory; each error names the full path and the system's cause.
TEST_P(FileSystemContract, FailuresNameTheFullPathAndTheSystemsCause) {
  const std::string missing = UnderTest().PathIn("Missing.txt");
  const std::string in_missing_directory = UnderTest().PathInMissingDirectory("Log.txt");
  ExpectPrefixAndCause(ErrorOf([&] { Files().ReadFileBytes(missing, kNoBound); }), "Cannot open file \"" + missing + "\". ");
  ExpectPrefixAndCause(ErrorOf([&] { Files().ReadFileBytes(in_missing_directory, kNoBound); }),
                       "Cannot open file \"" + in_missing_directory + "\". ");
  ExpectPrefixAndCause(ErrorOf([&] { Files().WriteFileBytes(in_missing_directory, "x"); }),
                       "Cannot create file \"" + in_missing_directory + "\". ");
  EXPECT_THROW(Files().ReadFileBytes(missing, kNoBound), EFOpenError);
  EXPECT_THROW(Files().WriteFileBytes(in_missing_directory, "x"), EFCreateError);
  EXPECT_FALSE(Files().FileExists(in_missing_directory));
  EXPECT_TRUE(UnderTest().Names().empty());
}

// A relative path is taken from the working directory, and errors name it in full.
TEST_P(FileSystemContract, ARelativePathIsTakenFromTheWorkingDirectory) {
  UnderTest().WorkInDirectory();
  EXPECT_EQ(Files().FullPath("Missing.txt"), UnderTest().PathIn("Missing.txt"));
  EXPECT_EQ(Files().FullPath(UnderTest().PathIn("Log.txt")), UnderTest().PathIn("Log.txt"));
  ExpectPrefixAndCause(ErrorOf([&] { Files().ReadFileBytes("Missing.txt", kNoBound); }),
                       "Cannot open file \"" + UnderTest().PathIn("Missing.txt") + "\". ");
  Files().WriteFileBytes("Log.txt", "relative");
  EXPECT_TRUE(Files().FileExists(UnderTest().PathIn("Log.txt")));
  EXPECT_EQ(UnderTest().Content(UnderTest().PathIn("Log.txt")), "relative");
  EXPECT_TRUE(Files().ReplaceFileContent("Log.txt", "replaced"));
  EXPECT_EQ(Files().ReadFileBytes(UnderTest().PathIn("Log.txt"), kNoBound), "replaced");
}

TEST_P(FileSystemContract, ReplaceCreatesOrReplacesAndLeavesNoOtherFile) {
  const std::string path = UnderTest().PathIn("Settings.ini");
  for (const std::string content : {"first\r\n", "second", ""}) {
    EXPECT_TRUE(Files().ReplaceFileContent(path, content));
    EXPECT_EQ(UnderTest().Content(path), content);
  }
  EXPECT_EQ(UnderTest().Names(), Names {"Settings.ini"});
}

TEST_P(FileSystemContract, ReplaceInAMissingDirectoryFailsAndCreatesNothing) {
  const std::string path = UnderTest().PathInMissingDirectory("Settings.ini");
  EXPECT_FALSE(Files().ReplaceFileContent(path, "x"));
  EXPECT_FALSE(Files().FileExists(path));
  EXPECT_TRUE(UnderTest().Names().empty());
}

// A read-only file is read as usual but not replaced, keeps its content, and
// no temporary file is left beside it.
TEST_P(FileSystemContract, AReadOnlyFileIsNotReplaced) {
  const std::string path = UnderTest().PathIn("Settings.ini");
  Files().WriteFileBytes(path, "old\r\n");
  if (!UnderTest().MakeReadOnly(path)) GTEST_SKIP() << "read-only files cannot be made here";
  EXPECT_FALSE(Files().ReplaceFileContent(path, "new\r\n"));
  EXPECT_EQ(Files().ReadFileBytes(path, kNoBound), "old\r\n");
  EXPECT_EQ(UnderTest().Names(), Names {"Settings.ini"});
}

// Writing a read-only file raises, naming it, and the file keeps its content.
TEST_P(FileSystemContract, AReadOnlyFileIsNotWritten) {
  const std::string path = UnderTest().PathIn("Settings.ini");
  Files().WriteFileBytes(path, "old\r\n");
  if (!UnderTest().MakeReadOnly(path) || !UnderTest().ReadOnlyRefusesWrites()) {
    GTEST_SKIP() << "the system lets this user write read-only files";
  }
  ExpectPrefixAndCause(ErrorOf([&] { Files().WriteFileBytes(path, "new\r\n"); }),
                       "Cannot create file \"" + path + "\". ");
  EXPECT_EQ(Files().ReadFileBytes(path, kNoBound), "old\r\n");
}

TEST_P(FileSystemContract, AnExclusiveFileReadsAndReplacesAndLeavesNoLockBehind) {
  const std::string path = UnderTest().PathIn("Log.txt");
  {
    auto held = Files().OpenExclusive(path);
    EXPECT_EQ(held->ReadAll(kNoBound), "");  // no file yet
    held->Replace("one\r\n");
    EXPECT_EQ(held->ReadAll(kNoBound), "one\r\n");
    held->Replace("one\r\ntwo\r\n");
  }
  EXPECT_EQ(UnderTest().Content(path), "one\r\ntwo\r\n");
  EXPECT_EQ(UnderTest().Names(), Names {"Log.txt"});
}

TEST_P(FileSystemContract, AFileHeldExclusivelyIsNotTakenAgainUntilItIsLetGo) {
  const std::string path = UnderTest().PathIn("Log.txt");
  auto first = Files().OpenExclusive(path);
  ExpectPrefixAndCause(ErrorOf([&] { Files().OpenExclusive(path); }), "Cannot create file \"" + path + "\". ");
  first.reset();
  EXPECT_NO_THROW(Files().OpenExclusive(path));
  EXPECT_TRUE(UnderTest().Names().empty());
}

// Content of a given length whose every line says where it is, so a part of
// an older content left behind shows.
std::string NumberedLines(size_t length, char tag) {
  std::string text;
  for (int i = 0; text.size() < length; ++i) text += std::string(1, tag) + std::to_string(i) + "\r\n";
  return text.substr(0, length);
}

// Whether or not the folder takes new files, a replace leaves exactly the new
// content, longer or shorter than the old, and no other file in the folder;
// an exclusive holder reads and replaces the same way. Where the folder
// refuses new files the holder makes no lock file, and its lock on the file
// itself does not keep others from reading the content.
TEST_P(FileSystemContract, ReplacesLeaveExactlyTheNewContentAndNoOtherFile) {
  const std::string path = UnderTest().PathIn("Settings.ini");
  for (const TFolder folder : {TFolder::TakesNewFiles, TFolder::RefusesNewFiles}) {
    SCOPED_TRACE(FolderName(folder));
    Files().WriteFileBytes(path, NumberedLines(5000, 'o'));
    if (folder == TFolder::RefusesNewFiles) UnderTest().RefuseNewFiles();
    std::string content;
    for (const auto& [length, tag] : {std::pair {20000, 'a'}, {300, 'b'}, {0, 'c'}, {7000, 'd'}}) {
      content = NumberedLines(length, tag);
      EXPECT_TRUE(Files().ReplaceFileContent(path, content)) << length;
      EXPECT_EQ(UnderTest().Content(path), content) << length;
    }
    {
      auto held = Files().OpenExclusive(path);
      if (folder == TFolder::RefusesNewFiles) {
        EXPECT_EQ(UnderTest().Names(), Names {"Settings.ini"});  // no lock file beside it
      }
      EXPECT_EQ(held->ReadAll(kNoBound), content);
      held->Replace(NumberedLines(9000, 'x'));
      EXPECT_EQ(held->ReadAll(kNoBound), NumberedLines(9000, 'x'));
      EXPECT_EQ(UnderTest().Content(path), NumberedLines(9000, 'x'));  // a reader of our own, past the lock
      held->Replace("short\r\n");
      EXPECT_EQ(held->ReadAll(kNoBound), "short\r\n");
    }
    EXPECT_EQ(UnderTest().Content(path), "short\r\n");
    EXPECT_EQ(Files().ReadFileBytes(path, kNoBound), "short\r\n");
    EXPECT_EQ(UnderTest().Names(), Names {"Settings.ini"});
  }
}

// Where the folder refuses new files, a file that is not there cannot be
// made by any means, and each failure names the file and the system's cause.
TEST_P(FileSystemContract, AFolderThatRefusesNewFilesGetsNone) {
  UnderTest().RefuseNewFiles();
  const std::string path = UnderTest().PathIn("Log.txt");
  EXPECT_FALSE(Files().ReplaceFileContent(path, "x"));
  ExpectPrefixAndCause(ErrorOf([&] { Files().WriteFileBytes(path, "x"); }), "Cannot create file \"" + path + "\". ");
  ExpectPrefixAndCause(ErrorOf([&] { Files().OpenExclusive(path); }), "Cannot create file \"" + path + "\". ");
  EXPECT_TRUE(UnderTest().Names().empty());
}

TEST_P(FileSystemContract, AFileHeldExclusivelyInAFolderThatRefusesNewFilesIsNotTakenAgainUntilItIsLetGo) {
  const std::string path = UnderTest().PathIn("Log.txt");
  Files().WriteFileBytes(path, "one\r\n");
  UnderTest().RefuseNewFiles();
  auto first = Files().OpenExclusive(path);
  ExpectPrefixAndCause(ErrorOf([&] { Files().OpenExclusive(path); }), "Cannot create file \"" + path + "\". ");
  first->Replace("one\r\ntwo\r\n");
  first.reset();
  auto second = Files().OpenExclusive(path);
  EXPECT_EQ(second->ReadAll(kNoBound), "one\r\ntwo\r\n");
  EXPECT_EQ(UnderTest().Names(), Names {"Log.txt"});
}

// A read over its bound is refused as a file that cannot be opened, naming
// it, whether it is read alone or by a holder of either kind.
TEST_P(FileSystemContract, AReadOverItsBoundIsRefused) {
  const std::string path = UnderTest().PathIn("Log.txt");
  const std::string content = NumberedLines(100000, 'l');
  Files().WriteFileBytes(path, content);
  for (const TFolder folder : {TFolder::TakesNewFiles, TFolder::RefusesNewFiles}) {
    SCOPED_TRACE(FolderName(folder));
    if (folder == TFolder::RefusesNewFiles) UnderTest().RefuseNewFiles();
    EXPECT_EQ(Files().ReadFileBytes(path, content.size()), content);
    ExpectPrefixAndCause(ErrorOf([&] { Files().ReadFileBytes(path, content.size() - 1); }),
                         "Cannot open file \"" + path + "\". ");
    EXPECT_THROW(Files().ReadFileBytes(path, 0), EFOpenError);
    auto held = Files().OpenExclusive(path);
    ExpectPrefixAndCause(ErrorOf([&] { held->ReadAll(content.size() - 1); }), "Cannot open file \"" + path + "\". ");
    EXPECT_EQ(held->ReadAll(content.size()), content);
  }
  EXPECT_EQ(UnderTest().Content(path), content);
}

TEST_P(FileSystemContract, AnExclusiveFileInAMissingDirectoryIsNotTaken) {
  const std::string path = UnderTest().PathInMissingDirectory("Log.txt");
  ExpectPrefixAndCause(ErrorOf([&] { Files().OpenExclusive(path); }), "Cannot create file \"" + path + "\". ");
}

TEST_P(FileSystemContract, AnExclusiveReplaceOfAReadOnlyFileRaisesAndKeepsTheContent) {
  const std::string path = UnderTest().PathIn("Log.txt");
  Files().WriteFileBytes(path, "old\r\n");
  if (!UnderTest().MakeReadOnly(path) || !UnderTest().ReadOnlyRefusesWrites()) {
    GTEST_SKIP() << "read-only files do not bind here";
  }
  auto held = Files().OpenExclusive(path);
  ExpectPrefixAndCause(ErrorOf([&] { held->Replace("new\r\n"); }), "Cannot create file \"" + path + "\". ");
  EXPECT_EQ(UnderTest().Content(path), "old\r\n");
}

}  // namespace
}  // namespace horalink::testing
