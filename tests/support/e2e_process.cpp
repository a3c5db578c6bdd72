/*
 * Runs the built programs as child processes and hands their exit status and output to the tests.
 * RunProcess does the fork, the redirection and the wait; the database builders and the check of a
 * database are calls of it with a program from BuiltProgram. TempDir supplies the directories,
 * also for the captured streams and for a database copied out of another file system.
 */
#include "support/e2e_process.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

namespace cv::test {
namespace {

std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream buf;
  buf << in.rdbuf();
  return buf.str();
}

}  // namespace

TempDir::TempDir() {
  std::string tmpl = (std::filesystem::temp_directory_path() / "corvanta-XXXXXX").string();
  // mkdtemp replaces the X characters in place, so path_ is taken from tmpl only after the call.
  if (!mkdtemp(tmpl.data())) ADD_FAILURE() << "mkdtemp failed";
  path_ = tmpl;
}

TempDir::~TempDir() {
  std::error_code ec;
  // The overload with an error code is used because a destructor must not throw when a file cannot
  // be removed.
  std::filesystem::remove_all(path_, ec);
}

void TempDir::WriteFile(const std::string& name, const std::string& bytes) const {
  std::ofstream out(path_ + "/" + name, std::ios::binary | std::ios::trunc);
  out << bytes;
  EXPECT_TRUE(out.good()) << name;
}

void TempDir::MakeDir(const std::string& name) const {
  // create_directory returns false for a directory that already exists, so making one twice fails
  // the test.
  EXPECT_TRUE(std::filesystem::create_directory(path_ + "/" + name)) << name;
}

bool TempDir::ReadFile(const std::string& name, std::string& bytes) const {
  std::ifstream in(path_ + "/" + name, std::ios::binary);
  if (!in) return false;
  std::ostringstream buf;
  buf << in.rdbuf();
  bytes = buf.str();
  return true;
}

std::string BuiltProgram(const std::string& name) {
  return std::string(CORVANTA_BIN_DIR) + "/" + name;
}

ProcessResult RunProcess(const std::string& program, const std::vector<std::string>& args,
                         const std::string& dir) {
  ProcessResult result;
  // The captured streams go to files beside the run, not into its directory.
  TempDir capture;
  const std::string outPath = capture.path() + "/stdout";
  const std::string errPath = capture.path() + "/stderr";
  // The pointers borrow from program and args, which live until the exec; execv needs the closing
  // null.
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);

  const pid_t pid = fork();
  if (pid < 0) {
    ADD_FAILURE() << "fork failed";
    return result;
  }
  if (pid == 0) {
    // A program that reads its standard input meets the end of the file at once instead of waiting
    // on the terminal.
    const int in = open("/dev/null", O_RDONLY);
    const int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (in < 0 || out < 0 || err < 0 || dup2(in, 0) < 0 || dup2(out, 1) < 0 ||
        dup2(err, 2) < 0 || chdir(dir.c_str()) != 0)
      _exit(127);
    // Runs after the chdir, so a relative program path would be looked up from dir.
    execv(program.c_str(), argv.data());
    // _exit leaves the child without running the exit handlers or flushing the stdio buffers it
    // inherited from the test. The caller sees status 127.
    _exit(127);
  }
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
    // A signal can interrupt the wait; only other errors end it.
    if (errno != EINTR) {
      ADD_FAILURE() << "waitpid failed";
      return result;
    }
  }
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  // Read after the child has ended, when its output is complete, and before capture removes the
  // files.
  result.out = Slurp(outPath);
  result.err = Slurp(errPath);
  return result;
}

::testing::AssertionResult ChecksClean(const std::string& dir, const std::string& name) {
  const ProcessResult r = RunProcess(BuiltProgram("corvanta-dump"), {"--check", name}, dir);
  if (r.status == 0 && r.out.empty() && r.err.empty()) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << "corvanta-dump --check " << name << " exited with " << r.status << ":\n"
         << r.out << r.err;
}

::testing::AssertionResult ChecksClean(FileSystem& fs, const std::string& path) {
  std::unique_ptr<FileHandle> file;
  uint64_t size = 0;
  if (fs.Open(path, OpenMode::ReadOnly, file) != IoStatus::Ok ||
      file->Size(size) != IoStatus::Ok)
    return ::testing::AssertionFailure() << path << " cannot be read";
  std::string bytes(size, '\0');
  size_t got = 0;
  if (file->ReadAt(0, bytes.data(), bytes.size(), got) != IoStatus::Ok || got != bytes.size())
    return ::testing::AssertionFailure() << path << " cannot be read";
  TempDir copy;
  copy.WriteFile("copy.db", bytes);
  return ChecksClean(copy.path(), "copy.db") << " (" << path << ")";
}

ProcessResult MakeDatabase(const TempDir& dir, const std::string& definition,
                           const std::string& name) {
  dir.WriteFile(name + ".def", definition);
  return RunProcess(BuiltProgram("corvanta-make"), {name + ".def", name + ".db"}, dir.path());
}

ProcessResult MakeDemo(const TempDir& dir) {
  return RunProcess(
      BuiltProgram("corvanta-make"),
      {std::string(CORVANTA_SOURCE_DIR) + "/examples/customers.def", "customers.db"},
      dir.path());
}

}  // namespace cv::test
