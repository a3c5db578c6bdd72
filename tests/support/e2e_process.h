// Running the built corvanta program in end-to-end tests: in a fresh temporary directory,
// with its stdout, stderr and exit status captured.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/filesystem.h"

namespace cv::test {

// A directory under the system's temporary directory, removed with everything in it when
// the object ends.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& path() const { return path_; }
  // Creates a file (and no directories) with the given bytes; `name` is relative.
  void WriteFile(const std::string& name, const std::string& bytes) const;
  void MakeDir(const std::string& name) const;
  bool ReadFile(const std::string& name, std::string& bytes) const;

 private:
  std::string path_;
};

struct ProcessResult {
  int status = -1;  // exit status; -1 when it did not exit normally
  std::string out;  // stdout
  std::string err;  // stderr
};

// The path of a program of the build (corvanta, corvanta-make, corvanta-dump).
std::string BuiltProgram(const std::string& name);

// Runs `program` with `args` in directory `dir` and waits for it.
ProcessResult RunProcess(const std::string& program, const std::vector<std::string>& args,
                         const std::string& dir);

// corvanta-dump --check on the database `name` in `dir`: a success when it exits 0 and prints
// nothing, else a failure with what it printed. Every end-to-end run that may have changed
// a file ends with EXPECT_TRUE(ChecksClean(...)).
::testing::AssertionResult ChecksClean(const std::string& dir, const std::string& name);
// The same for a database on another file system (a test's in-memory world): its bytes are
// copied to a temporary directory and checked there.
::testing::AssertionResult ChecksClean(FileSystem& fs, const std::string& path);

// Writes `definition` to NAME.def in `dir` and builds NAME.db from it with corvanta-make.
ProcessResult MakeDatabase(const TempDir& dir, const std::string& definition,
                           const std::string& name = "app");
// Builds the demo application (examples/customers.def) as customers.db in `dir`.
ProcessResult MakeDemo(const TempDir& dir);

}  // namespace cv::test
