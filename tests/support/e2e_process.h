// Running the built corvanta program in end-to-end tests: in a fresh temporary directory,
// with its stdout, stderr and exit status captured.
#pragma once
#include <string>
#include <vector>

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
  int status = -1;   // exit status; -1 when it did not exit normally
  std::string out;   // stdout
  std::string err;   // stderr
};

// The path of a program of the build (corvanta, corvanta-make, corvanta-dump).
std::string BuiltProgram(const std::string& name);

// Runs `program` with `args` in directory `dir` and waits for it.
ProcessResult RunProcess(const std::string& program, const std::vector<std::string>& args,
                         const std::string& dir);

}  // namespace cv::test
