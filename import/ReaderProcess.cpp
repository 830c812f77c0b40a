#include "import/ReaderProcess.h"

#include <fcntl.h>
#include <pthread.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "import/ModelInput.h"
#include "import/ModelReply.h"
#include "platform/ArgumentVector.h"
#include "platform/Messages.h"
#include "platform/Encoding.h"
#include "platform/Paths.h"

extern char** environ;

#if defined(__SANITIZE_ADDRESS__)
#define VARIRER_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VARIRER_ADDRESS_SANITIZER 1
#endif
#endif

namespace importer {

namespace {

using Clock = std::chrono::steady_clock;

// How often the cancel flag is looked at while the reader is silent.
constexpr int kPollMilliseconds = 20;
// The reader's error output kept for the debug output: its last lines.
constexpr std::size_t kErrorTailBytes = 4096;

ModelReadResult Refusal(ModelReadStatus status, std::string reason) {
  ModelReadResult result;
  result.status = status;
  result.reason = std::move(reason);
  return result;
}

std::string Seconds(double seconds) {
  char text[32];
  std::snprintf(text, sizeof text, "%.3g", seconds);
  return text;
}

std::string MiB(std::uint64_t bytes) {
  return std::to_string((bytes + (1u << 20) - 1) >> 20) + " MiB";
}

// A descriptor closed with the object.
class Fd {
 public:
  Fd() = default;
  explicit Fd(int fd) : fd_(fd) {}
  ~Fd() { Close(); }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  Fd& operator=(Fd&& other) noexcept {
    if (this != &other) {
      Close();
      fd_ = other.fd_;
      other.fd_ = -1;
    }
    return *this;
  }
  int get() const { return fd_; }
  void Close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }

 private:
  int fd_ = -1;
};

// A pipe whose ends are close-on-exec and numbered above the standard three, so that moving the
// child's ends onto 0, 1 and 2 can never overwrite one still to be moved.
bool MakePipe(Fd& read, Fd& write) {
  int p[2];
  if (::pipe2(p, O_CLOEXEC) != 0) return false;
  for (int& fd : p) {
    if (fd < 3) {
      const int high = ::fcntl(fd, F_DUPFD_CLOEXEC, 3);
      ::close(fd);
      fd = high;
    }
  }
  read = Fd(p[0]);
  write = Fd(p[1]);
  return read.get() >= 0 && write.get() >= 0;
}

// The started reader: killed and waited for when it is left running.
class Child {
 public:
  ~Child() {
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      Wait();
    }
  }
  void Started(pid_t pid) { pid_ = pid; }
  pid_t pid() const { return pid_; }
  void Kill() {
    if (pid_ > 0) ::kill(pid_, SIGKILL);
  }
  // Waits for its end and returns the wait status.
  int Wait() {
    int status = 0;
    while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
    pid_ = -1;
    return status;
  }
  // True (with the wait status) when it has ended.
  bool Ended(int& status) {
    pid_t got;
    do {
      got = ::waitpid(pid_, &status, WNOHANG);
    } while (got < 0 && errno == EINTR);
    if (got == 0) return false;
    pid_ = -1;
    return true;
  }

 private:
  pid_t pid_ = -1;
};

void SetLimit(pid_t pid, int resource, rlim_t soft, rlim_t hard) {
  const struct rlimit limit{soft, hard};
  ::prlimit(pid, static_cast<__rlimit_resource>(resource), &limit, nullptr);
}

// Writes one byte to a pipe whose reader may have gone: the write fails with EPIPE instead of
// raising SIGPIPE in the asking process, which may not ignore it.
void WriteByte(int fd, char byte) {
  sigset_t pipe, before;
  sigemptyset(&pipe);
  sigaddset(&pipe, SIGPIPE);
  pthread_sigmask(SIG_BLOCK, &pipe, &before);
  ssize_t written;
  do {
    written = ::write(fd, &byte, 1);
  } while (written < 0 && errno == EINTR);
  if (written < 0 && errno == EPIPE) {
    // Take back the SIGPIPE the write raised for this thread before it is unblocked.
    const timespec now{0, 0};
    while (sigtimedwait(&pipe, nullptr, &now) < 0 && errno == EINTR) {
    }
  }
  pthread_sigmask(SIG_SETMASK, &before, nullptr);
}

// Reads what a descriptor has; false at its end or on an error other than having nothing now.
bool Drain(int fd, std::vector<std::uint8_t>& into, std::size_t cap, bool& overflow) {
  std::uint8_t buffer[65536];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n > 0) {
      if (into.size() + static_cast<std::size_t>(n) > cap) {
        overflow = true;
        return false;
      }
      into.insert(into.end(), buffer, buffer + n);
      continue;
    }
    if (n == 0) return false;
    if (errno == EINTR) continue;
    return errno == EAGAIN || errno == EWOULDBLOCK;
  }
}

// Hands every whole line of the error output to the progress function; keeps the rest.
void TakeLines(std::string& pending, std::string& tail, ModelReadControl* control) {
  std::size_t start = 0;
  for (std::size_t end = pending.find('\n'); end != std::string::npos;
       end = pending.find('\n', start)) {
    const std::string_view line(pending.data() + start, end - start);
    start = end + 1;
    constexpr std::string_view kProgress = "progress ";
    if (line.starts_with(kProgress)) {
      const std::string rest(line.substr(kProgress.size()));
      char* after = nullptr;
      const double fraction = std::strtod(rest.c_str(), &after);
      std::string_view stage(after, rest.c_str() + rest.size() - after);
      while (!stage.empty() && stage.front() == ' ') stage.remove_prefix(1);
      if (control != nullptr && control->progress && std::isfinite(fraction)) {
        control->progress(std::clamp(fraction, 0.0, 1.0), stage);
      }
      continue;
    }
    tail.append(line);
    tail.push_back('\n');
    if (tail.size() > kErrorTailBytes) tail.erase(0, tail.size() - kErrorTailBytes);
  }
  pending.erase(0, start);
  // A line without end that grows past the tail is kept as its end only.
  if (pending.size() > kErrorTailBytes) pending.erase(0, pending.size() - kErrorTailBytes);
}

// The last line of the reader's error output that starts with "error ", without that word.
std::string LastError(const std::string& tail) {
  std::string found;
  std::size_t start = 0;
  while (start < tail.size()) {
    std::size_t end = tail.find('\n', start);
    if (end == std::string::npos) end = tail.size();
    const std::string_view line(tail.data() + start, end - start);
    if (line.starts_with("error ")) found = line.substr(6);
    start = end + 1;
  }
  return found;
}

// The reader's environment: the caller's, with glibc's allocator told to back the heap with
// transparent huge pages. A conversion touches hundreds of megabytes of fresh memory once;
// faulting it in 2 MiB at a time instead of 4 KiB halves the reader's time.
class ReaderEnvironment {
 public:
  ReaderEnvironment() {
    constexpr std::string_view kTunables = "GLIBC_TUNABLES=";
    constexpr std::string_view kHugePages = "glibc.malloc.hugetlb=1";
    bool tuned = false;
    for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) {
      std::string text = *entry;
      if (std::string_view(text).starts_with(kTunables)) {
        text += text.size() > kTunables.size() ? ":" : "";
        text += kHugePages;
        tuned = true;
      }
      strings_.push_back(std::move(text));
    }
    if (!tuned) strings_.push_back(std::string(kTunables) + std::string(kHugePages));
    for (auto& text : strings_) pointers_.push_back(text.data());
    pointers_.push_back(nullptr);
  }
  char* const* Get() const { return pointers_.data(); }

 private:
  std::vector<std::string> strings_;
  std::vector<char*> pointers_;
};

}  // namespace

std::filesystem::path ModelReaderProgram() {
  return platform::ProgramFolder() / "varirer-model-reader";
}

ModelReadResult RunModelReader(const std::filesystem::path& file, const ModelReadBudget& budget,
                               ModelReadControl* control, ModelData& data) {
  return RunModelReader(ModelReaderProgram(), file, budget, control, data);
}

namespace {

// Runs the reader program with args and the budget's limits; reply receives its standard output
// when it ended with status 0 (the result is then Ok), else the result says why not.
ModelReadResult RunReader(const std::filesystem::path& program,
                          const std::vector<std::string>& args, const ModelReadBudget& budget,
                          ModelReadControl* control, std::vector<std::uint8_t>& reply) {
  const std::string tooLong = "took longer than " + Seconds(budget.seconds) + " s";
  Fd inRead, inWrite, outRead, outWrite, errRead, errWrite;
  if (!MakePipe(inRead, inWrite) || !MakePipe(outRead, outWrite) || !MakePipe(errRead, errWrite)) {
    return Refusal(ModelReadStatus::Crashed,
                   "could not be started: " + std::generic_category().message(errno));
  }
  const platform::ArgumentVector argv(program, args);
  const ReaderEnvironment environment;

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, inRead.get(), 0);
  posix_spawn_file_actions_adddup2(&actions, outWrite.get(), 1);
  posix_spawn_file_actions_adddup2(&actions, errWrite.get(), 2);
  // Nothing of the caller's (documents, sockets, the display connection) reaches the reader.
  posix_spawn_file_actions_addclosefrom_np(&actions, 3);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  // A process group of its own: a Ctrl+C meant for the caller does not reach it. Signals take
  // their default action and none is blocked, whatever the asking thread had set.
  posix_spawnattr_setpgroup(&attributes, 0);
  sigset_t all, none;
  sigfillset(&all);
  sigemptyset(&none);
  posix_spawnattr_setsigdefault(&attributes, &all);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setflags(&attributes,
                           POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
  pid_t pid = -1;
  const int spawned =
      ::posix_spawn(&pid, argv.File(), &actions, &attributes, argv.Get(), environment.Get());
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) {
    return Refusal(ModelReadStatus::Crashed,
                   "could not be started: " + std::generic_category().message(spawned));
  }
  Child child;
  child.Started(pid);
  inRead.Close();
  outWrite.Close();
  errWrite.Close();

  // The limits are set before the reader is told to go: it waits for one byte on its input.
#if !defined(VARIRER_ADDRESS_SANITIZER)
  // (The address sanitizer reserves terabytes of address space up front.)
  SetLimit(pid, RLIMIT_AS, static_cast<rlim_t>(budget.memoryBytes),
           static_cast<rlim_t>(budget.memoryBytes));
#endif
  // Processor time: a second beyond the time budget (the watchdog usually ends it first), and
  // SIGXCPU a second before the kernel's SIGKILL, so that the cause can be told.
  const auto cpuSeconds = static_cast<rlim_t>(std::ceil(budget.seconds)) + 1;
  SetLimit(pid, RLIMIT_CPU, cpuSeconds, cpuSeconds + 1);
  SetLimit(pid, RLIMIT_CORE, 0, 0);
  WriteByte(inWrite.get(), 'g');
  inWrite.Close();

  // A pipe of 1 MiB instead of the kernel's 64 KiB takes the answer in a few wake-ups; where the
  // system allows less, the default stays.
  ::fcntl(outRead.get(), F_SETPIPE_SZ, 1 << 20);
  ::fcntl(outRead.get(), F_SETFL, O_NONBLOCK);
  ::fcntl(errRead.get(), F_SETFL, O_NONBLOCK);
  const auto deadline = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                           std::chrono::duration<double>(budget.seconds));
  reply.clear();
  std::string pending, tail;
  bool overflow = false;
  int status = 0;
  bool ended = false;
  for (;;) {
    if (control != nullptr && control->cancel.load()) {
      child.Kill();
      child.Wait();
      return Refusal(ModelReadStatus::Cancelled, "cancelled");
    }
    const auto now = Clock::now();
    if (now >= deadline) {
      child.Kill();
      child.Wait();
      return Refusal(ModelReadStatus::TimedOut, tooLong);
    }
    const bool open = outRead.get() >= 0 || errRead.get() >= 0;
    if (!open) {
      // Both pipes have ended: the reader is ending too.
      if (child.Ended(status)) {
        ended = true;
        break;
      }
      ::poll(nullptr, 0, 5);
      continue;
    }
    pollfd fds[2];
    nfds_t count = 0;
    if (outRead.get() >= 0) fds[count++] = {outRead.get(), POLLIN, 0};
    if (errRead.get() >= 0) fds[count++] = {errRead.get(), POLLIN, 0};
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now).count() + 1;
    const int ready = ::poll(fds, count, static_cast<int>(std::min<long long>(left, kPollMilliseconds)));
    if (ready < 0 && errno != EINTR) break;
    if (ready <= 0) continue;
    if (outRead.get() >= 0 &&
        !Drain(outRead.get(), reply, static_cast<std::size_t>(budget.memoryBytes), overflow)) {
      outRead.Close();
      if (overflow) {
        child.Kill();
        child.Wait();
        return Refusal(ModelReadStatus::TooLarge,
                       "its answer passes the memory budget of " + MiB(budget.memoryBytes));
      }
    }
    if (errRead.get() >= 0) {
      // One read a turn: a flood of error output cannot keep the loop from the watchdog.
      char buffer[65536];
      const ssize_t n = ::read(errRead.get(), buffer, sizeof buffer);
      if (n > 0) {
        pending.append(buffer, static_cast<std::size_t>(n));
        TakeLines(pending, tail, control);
      } else if (n == 0 || (errno != EINTR && errno != EAGAIN && errno != EWOULDBLOCK)) {
        errRead.Close();
      }
    }
  }
  if (!ended) {
    child.Kill();
    status = child.Wait();
  }
  if (!tail.empty()) platform::DebugOutput(u"varirer-model-reader: " + platform::FromUtf8(tail));

  if (WIFSIGNALED(status)) {
    const int signal = WTERMSIG(status);
    if (signal == SIGXCPU) return Refusal(ModelReadStatus::TimedOut, tooLong);
    return Refusal(ModelReadStatus::Crashed, "crashed with signal " + std::to_string(signal));
  }
  const int exit = WEXITSTATUS(status);
  if (exit == kReaderExitOutOfMemory) {
    return Refusal(ModelReadStatus::OutOfMemory,
                   "ran out of its memory budget of " + MiB(budget.memoryBytes));
  }
  if (exit == kReaderExitFailed) {
    const std::string error = LastError(tail);
    return Refusal(ModelReadStatus::Crashed, error.empty() ? "failed" : "failed: " + error);
  }
  if (exit != 0) return Refusal(ModelReadStatus::Crashed, "ended with status " + std::to_string(exit));
  return {};
}

}  // namespace

ModelReadResult RunModelReader(const std::filesystem::path& program,
                               const std::filesystem::path& file, const ModelReadBudget& budget,
                               ModelReadControl* control, ModelData& data) {
  std::vector<std::uint8_t> reply;
  const ModelReadResult ran = RunReader(
      program, {std::filesystem::absolute(file).string(), std::to_string(budget.memoryBytes)},
      budget, control, reply);
  if (!ran.ok()) return ran;
  if (control != nullptr && control->progress) control->progress(1.0, "answer");
  return ParseModelReply(reply.data(), reply.size(), data);
}

std::vector<std::string> ReadSceneCompanions(const std::filesystem::path& file) {
  std::vector<std::string> names;
  std::error_code ec;
  const std::filesystem::path absolute = std::filesystem::absolute(file, ec);
  if (ec) return names;
  const ModelReadBudget budget = BudgetForFileSize(ModelInputBytes(absolute));
  std::vector<std::uint8_t> reply;
  const ModelReadResult ran =
      RunReader(ModelReaderProgram(),
                {"--companions", absolute.string(), std::to_string(budget.memoryBytes)}, budget,
                nullptr, reply);
  if (!ran.ok() || !ParseCompanionsReply(reply.data(), reply.size(), names)) {
    if (!ran.ok()) {
      platform::DebugOutput(u"varirer-model-reader: " + platform::FromUtf8(ModelReadText(ran)) +
                            u"\n");
    }
    names.clear();
  }
  return names;
}

}  // namespace importer
