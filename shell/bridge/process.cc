/*
 * Spawns a program directly from an argument vector and can collect its standard output, and
 * optionally its standard error, through one pipe. It then reaps the program and reports how it
 * ended.
 */
#include "shell/bridge/process.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

extern char** environ;

namespace troka::shell {

Result<ProcessExit> runProcess(const std::string& program, const std::vector<std::string>& args,
                               bool captureOutput, bool captureErrors) {
  captureOutput = captureOutput || captureErrors;
  std::vector<char*> argv;
  // The vector points into the caller's strings, which stay alive until posix_spawn returns.
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const auto& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);

  int pipeFds[2] = {-1, -1};
  // Close-on-exec keeps both pipe ends out of the child, except where dup2 places the write end on
  // its standard streams.
  if (captureOutput && pipe2(pipeFds, O_CLOEXEC) != 0) {
    return makeError(ErrorCode::kUnavailable, std::strerror(errno));
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  if (captureOutput) posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
  if (captureErrors) posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDERR_FILENO);

  pid_t pid = 0;
  const int rc = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // The parent drops its write end so that read sees end of file once the child closes its copies.
  if (captureOutput) close(pipeFds[1]);
  if (rc != 0) {
    if (captureOutput) close(pipeFds[0]);
    // posix_spawn returns the error number instead of setting errno.
    return makeError(ErrorCode::kUnavailable, std::strerror(rc));
  }

  ProcessExit result;
  if (captureOutput) {
    char buffer[4096];
    for (;;) {
      // Draining the pipe fully before waitpid keeps a child from blocking on a full pipe.
      const ssize_t n = read(pipeFds[0], buffer, sizeof buffer);
      if (n > 0) {
        result.output.append(buffer, static_cast<std::size_t>(n));
      } else if (n == 0 || errno != EINTR) {
        break;
      }
    }
    close(pipeFds[0]);
  }
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return makeError(ErrorCode::kInternal, std::strerror(errno));
  }
  if (WIFEXITED(status)) result.exitCode = WEXITSTATUS(status);
  return result;
}

}  // namespace troka::shell
