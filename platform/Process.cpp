#include "platform/Process.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>
#include <thread>

#include "platform/ArgumentVector.h"

extern char** environ;

namespace platform {

namespace {

void CloseQuietly(int fd) {
  if (fd >= 0) ::close(fd);
}

// Starts the program with its input and output on /dev/null; ownGroup puts it in a process group
// of its own. Returns the pid, or -1 with the reason in error.
Child Spawn(const std::filesystem::path& program, const std::vector<std::string>& args,
            bool ownGroup) {
  const ArgumentVector argv(program, args);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  if (ownGroup) {
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    posix_spawnattr_setpgroup(&attributes, 0);
  }
  Child child;
  const int error =
      ::posix_spawn(&child.pid, argv.File(), &actions, &attributes, argv.Get(), environ);
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  if (error != 0) {
    child.pid = -1;
    child.error = std::generic_category().message(error);
  }
  return child;
}

}  // namespace

std::string StartDetached(const std::filesystem::path& program,
                          const std::vector<std::string>& args) {
  // Everything the children need is built before fork: between fork and exec only
  // async-signal-safe calls are made.
  const ArgumentVector argv(program, args);

  // The grandchild reports a failed exec through this pipe; a successful exec closes it.
  int pipeFds[2];
  if (::pipe2(pipeFds, O_CLOEXEC) != 0) return std::generic_category().message(errno);

  const pid_t child = ::fork();
  if (child < 0) {
    const int error = errno;
    CloseQuietly(pipeFds[0]);
    CloseQuietly(pipeFds[1]);
    return std::generic_category().message(error);
  }
  if (child == 0) {
    // The middle process starts a session of its own and leaves at once, so the program is
    // adopted by init and never waits as a zombie of the caller.
    ::close(pipeFds[0]);
    ::setsid();
    const pid_t grandchild = ::fork();
    if (grandchild < 0) {
      const int error = errno;
      [[maybe_unused]] auto written = ::write(pipeFds[1], &error, sizeof error);
      ::_exit(1);
    }
    if (grandchild == 0) {
      ::execv(argv.File(), argv.Get());
      const int error = errno;
      [[maybe_unused]] auto written = ::write(pipeFds[1], &error, sizeof error);
      ::_exit(127);
    }
    ::_exit(0);
  }

  ::close(pipeFds[1]);
  int status = 0;
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  int error = 0;
  ssize_t got;
  do {
    got = ::read(pipeFds[0], &error, sizeof error);
  } while (got < 0 && errno == EINTR);
  ::close(pipeFds[0]);
  if (got == static_cast<ssize_t>(sizeof error)) return std::generic_category().message(error);
  return {};
}

std::string RunToEnd(const std::filesystem::path& program, const std::vector<std::string>& args) {
  const Child child = Spawn(program, args, false);
  if (child.pid < 0) return child.error;
  return WaitForChild(child.pid);
}

Child StartChild(const std::filesystem::path& program, const std::vector<std::string>& args) {
  return Spawn(program, args, true);
}

std::string WaitForChild(pid_t pid) {
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return std::generic_category().message(errno);
  }
  if (WIFSIGNALED(status)) return "ended by signal " + std::to_string(WTERMSIG(status));
  if (WEXITSTATUS(status) != 0) return "ended with status " + std::to_string(WEXITSTATUS(status));
  return {};
}

void ReapInBackground(pid_t pid) {
  std::thread([pid] {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  }).detach();
}

}  // namespace platform
