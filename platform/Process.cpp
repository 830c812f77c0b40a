#include "platform/Process.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>

extern char** environ;

namespace platform {

namespace {

void CloseQuietly(int fd) {
  if (fd >= 0) ::close(fd);
}

}  // namespace

std::string StartDetached(const std::filesystem::path& program,
                          const std::vector<std::string>& args) {
  // Everything the children need is built before fork: between fork and exec only
  // async-signal-safe calls are made.
  const std::string file = program.string();
  std::vector<std::string> strings;
  strings.reserve(args.size() + 1);
  strings.push_back(file);
  strings.insert(strings.end(), args.begin(), args.end());
  std::vector<char*> argv;
  argv.reserve(strings.size() + 1);
  for (auto& s : strings) argv.push_back(s.data());
  argv.push_back(nullptr);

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
      ::execv(file.c_str(), argv.data());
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
  const std::string file = program.string();
  std::vector<std::string> strings{file};
  strings.insert(strings.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (auto& s : strings) argv.push_back(s.data());
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = -1;
  const int error = ::posix_spawn(&pid, file.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (error != 0) return std::generic_category().message(error);

  int status = 0;
  while (::waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return std::generic_category().message(errno);
  }
  if (WIFSIGNALED(status)) return "ended by signal " + std::to_string(WTERMSIG(status));
  if (WEXITSTATUS(status) != 0) return "ended with status " + std::to_string(WEXITSTATUS(status));
  return {};
}

}  // namespace platform
