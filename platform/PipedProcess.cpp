#include "platform/PipedProcess.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <system_error>

#include "platform/ArgumentVector.h"
#include "platform/Process.h"

extern char** environ;

namespace platform {

PipedProcess::~PipedProcess() {
  if (pid_ > 0) {
    Signal(SIGKILL);
    Wait();
  }
  for (int fd : fds_) {
    if (fd >= 0) ::close(fd);
  }
}

std::string PipedProcess::Start(const std::filesystem::path& program,
                                const std::vector<std::string>& args, int pipes,
                                const std::filesystem::path& errorLog) {
  const ArgumentVector argv(program, args);

  // The caller's ends are close-on-exec; the program's ends are moved to their numbers.
  std::vector<int> readEnds;
  for (int i = 0; i < pipes; ++i) {
    int p[2];
    if (::pipe2(p, O_CLOEXEC) != 0) {
      const int error = errno;
      for (int fd : readEnds) ::close(fd);
      for (int fd : fds_) ::close(fd);
      fds_.clear();
      return std::generic_category().message(error);
    }
    // A pipe of 1 MiB instead of the kernel's 64 KiB takes a large write in a few wake-ups;
    // where the system allows less, the default stays.
    ::fcntl(p[1], F_SETPIPE_SZ, 1 << 20);
    readEnds.push_back(p[0]);
    fds_.push_back(p[1]);
  }
  const std::string log = errorLog.string();

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The pipes' own numbers may be any, the targets among them: each read end is first copied to
  // a number above every read end and every target, so that no copy lands on a descriptor still
  // to be moved, and then to its target.
  int high = pipes + 2;  // above the targets 0, 3, 4, ..., pipes + 1
  for (int fd : readEnds) high = std::max(high, fd + 1);
  for (int i = 0; i < pipes; ++i) posix_spawn_file_actions_adddup2(&actions, readEnds[i], high + i);
  for (int i = 0; i < pipes; ++i) {
    posix_spawn_file_actions_adddup2(&actions, high + i, i == 0 ? 0 : i + 2);
    posix_spawn_file_actions_addclose(&actions, high + i);
  }
  if (pipes == 0) posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  posix_spawnattr_setpgroup(&attributes, 0);
  sigset_t defaults;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGPIPE);
  sigaddset(&defaults, SIGINT);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGDEF);
  pid_t pid = -1;
  const int error = ::posix_spawn(&pid, argv.File(), &actions, &attributes, argv.Get(), environ);
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  for (int fd : readEnds) ::close(fd);
  if (error != 0) {
    for (int fd : fds_) ::close(fd);
    fds_.clear();
    return std::generic_category().message(error);
  }
  pid_ = pid;
  return {};
}

bool PipedProcess::Write(int i, const void* data, std::size_t size) {
  if (i < 0 || static_cast<std::size_t>(i) >= fds_.size() || fds_[i] < 0) return false;
  const auto* bytes = static_cast<const char*>(data);
  while (size > 0) {
    const ssize_t n = ::write(fds_[i], bytes, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;  // EPIPE: the program has closed its end (SIGPIPE is ignored by the caller)
    }
    bytes += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

void PipedProcess::Close(int i) {
  if (i < 0 || static_cast<std::size_t>(i) >= fds_.size() || fds_[i] < 0) return;
  ::close(fds_[i]);
  fds_[i] = -1;
}

std::string PipedProcess::Wait() {
  for (std::size_t i = 0; i < fds_.size(); ++i) Close(static_cast<int>(i));
  if (pid_ <= 0) return "not started";
  const pid_t pid = pid_;
  pid_ = -1;
  return WaitForChild(pid);
}

void PipedProcess::Signal(int signal) {
  if (pid_ > 0) ::kill(pid_, signal);
}

}  // namespace platform
