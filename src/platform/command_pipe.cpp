/*
 * Runs a program and feeds bytes to its standard input. Start creates the pipe and spawns the
 * program, Write sends the data, and Finish closes the pipe and collects the exit status. The
 * value -1 in pid_ or fd_ means there is none, so after Finish the object can be started again.
 */
#include "platform/command_pipe.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <sstream>

extern char** environ;

namespace cv {

CommandPipe::~CommandPipe() {
  if (pid_ > 0) (void)Finish();
}

bool CommandPipe::Start(const std::vector<std::string>& argv) {
  if (argv.empty() || pid_ > 0) return false;
  int fds[2];
  // Close-on-exec keeps the write end out of the child, which would otherwise hold its own input
  // open and never see its end.
  if (::pipe2(fds, O_CLOEXEC) != 0) return false;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[0], 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  sigset_t defaults;
  sigemptyset(&defaults);
  // An ignored signal stays ignored across exec, so the child gets the default SIGPIPE action back
  // explicitly.
  sigaddset(&defaults, SIGPIPE);
  posix_spawnattr_setsigdefault(&attr, &defaults);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF);
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  const int rc = posix_spawnp(&pid_, args[0], &actions, &attr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attr);
  ::close(fds[0]);
  if (rc != 0) {
    pid_ = -1;
    ::close(fds[1]);
    return false;
  }
  fd_ = fds[1];
  oldPipeHandler_ = std::signal(SIGPIPE, SIG_IGN);
  return true;
}

bool CommandPipe::Write(std::string_view bytes) {
  while (!bytes.empty()) {
    if (fd_ < 0) return false;
    const ssize_t n = ::write(fd_, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    // A pipe may accept only part of the bytes; the loop goes on with the rest.
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

bool CommandPipe::Finish() {
  // Closing comes before waiting: a program that reads to the end of its input would otherwise
  // never exit, and waitpid would block.
  if (fd_ >= 0) {
    ::close(fd_);
    if (oldPipeHandler_ != SIG_ERR) std::signal(SIGPIPE, oldPipeHandler_);
  }
  fd_ = -1;
  if (pid_ <= 0) return false;
  int status = 0;
  pid_t r;
  do r = ::waitpid(pid_, &status, 0);
  while (r < 0 && errno == EINTR);
  pid_ = -1;
  // A program ended by a signal counts as failed, as does a non-zero status.
  return r > 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

std::vector<std::string> PrinterCommandOf(const char* setting) {
  std::vector<std::string> argv;
  if (setting != nullptr) {
    std::istringstream words(setting);
    for (std::string w; words >> w;) argv.push_back(w);
  }
  if (argv.empty()) argv.push_back("lp");
  return argv;
}

}  // namespace cv
