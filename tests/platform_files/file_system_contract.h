// What every file system must do, written once for the system's files and for
// the fake that stands in for them: a fixture parameterised by a factory, and
// the macro that runs the contract on one of them.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "platform/file_system.h"

namespace horalink::testing {

// One file system under test, with a directory of the test's own that starts
// empty, and a look at its files that does not go through the code under test.
class TFileSystemUnderTest {
 public:
  virtual ~TFileSystemUnderTest() = default;
  // The file services under test.
  virtual platform::IFileSystem& Files() = 0;
  // The full path of the test's directory, without a trailing separator.
  virtual std::string Directory() = 0;
  // The full path of a name in the test's directory.
  virtual std::string PathIn(const std::string& name) = 0;
  // The full path of a name in a directory that does not exist.
  virtual std::string PathInMissingDirectory(const std::string& name) = 0;
  // The names of the files in the test's directory.
  virtual std::vector<std::string> Names() = 0;
  // A file's content; nothing when there is no such file.
  virtual std::optional<std::string> Content(const std::string& path) = 0;
  // Makes the test's directory the working directory, for relative paths.
  virtual void WorkInDirectory() = 0;
  // Makes a file read-only; false where that cannot be done (on POSIX,
  // permissions do not bind the superuser).
  virtual bool MakeReadOnly(const std::string& path) = 0;
  // Whether the system itself refuses to write a read-only file here (Wine
  // run as the superuser keeps the attribute but lets the write through).
  virtual bool ReadOnlyRefusesWrites() = 0;
  // From now on Files() may make no new file in the test's directory, as a
  // per-machine install folder refuses it to a standard user; the files
  // already there may still be read and written.
  virtual void RefuseNewFiles() = 0;
};

// Whether the test's directory takes new files or refuses them: the two ways
// a file is replaced and held.
enum class TFolder { TakesNewFiles, RefusesNewFiles };

inline const char* FolderName(TFolder folder) {
  return folder == TFolder::TakesNewFiles ? "folder takes new files" : "folder refuses new files";
}

// Makes a file system under test; Name tells the instantiations apart.
struct TFileSystemFactory {
  std::string Name;
  std::function<std::unique_ptr<TFileSystemUnderTest>()> Create;
};

// Prints a factory as its name in the test names' parameter messages.
inline void PrintTo(const TFileSystemFactory& factory, std::ostream* out) { *out << factory.Name; }

class FileSystemContract : public ::testing::TestWithParam<TFileSystemFactory> {
 protected:
  void SetUp() override { under_test_ = GetParam().Create(); }

  TFileSystemUnderTest& UnderTest() { return *under_test_; }
  platform::IFileSystem& Files() { return under_test_->Files(); }

 private:
  std::unique_ptr<TFileSystemUnderTest> under_test_;
};

std::string FileSystemName(const ::testing::TestParamInfo<TFileSystemFactory>& info);

// A bound on reads that no file of a test reaches.
constexpr uint64_t kNoBound = std::numeric_limits<uint64_t>::max();

// Runs the file system contract on the file systems of one factory.
#define HORALINK_INSTANTIATE_FILE_SYSTEM_CONTRACT(prefix, factory) \
  INSTANTIATE_TEST_SUITE_P(prefix, FileSystemContract, ::testing::Values(factory), \
                           ::horalink::testing::FileSystemName)

}  // namespace horalink::testing
