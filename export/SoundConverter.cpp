#include "export/SoundConverter.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace exporter {

std::filesystem::path FindFfmpeg(const std::filesystem::path& programFolder) {
  if (!programFolder.empty()) {
    const std::filesystem::path beside = programFolder / "ffmpeg";
    if (::access(beside.c_str(), X_OK) == 0) return beside;
  }
  const char* path = std::getenv("PATH");
  if (path == nullptr) return {};
  std::string list = path;
  std::size_t start = 0;
  while (start <= list.size()) {
    std::size_t end = list.find(':', start);
    if (end == std::string::npos) end = list.size();
    const std::string folder = list.substr(start, end - start);
    if (!folder.empty()) {
      const std::filesystem::path candidate = std::filesystem::path(folder) / "ffmpeg";
      if (::access(candidate.c_str(), X_OK) == 0) return candidate;
    }
    start = end + 1;
  }
  return {};
}

FfmpegConverter::FfmpegConverter(std::filesystem::path program, Mode mode)
    : m_program(std::move(program)), m_mode(mode) {}

FfmpegConverter::~FfmpegConverter() {
  if (m_mode == Mode::Tracked) Wait();
}

std::vector<std::string> FfmpegConverter::Arguments(const std::filesystem::path& program,
                                                    const Conversion& conversion) {
  // -nostdin: a converter started in the background must never read the terminal; -y: the
  // package replaces what an earlier export left, as every other file of the export does.
  return {program.string(), "-nostdin", "-y", "-loglevel", "error",
          "-i", conversion.source.string(), conversion.target.string()};
}

void FfmpegConverter::Start(const Conversion& conversion) {
  if (m_program.empty()) {
    std::lock_guard lock(m_mutex);
    m_failures.push_back({conversion, "ffmpeg was not found"});
    return;
  }
  const std::vector<std::string> arguments = Arguments(m_program, conversion);
  std::vector<char*> argv;
  for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  // A process group of its own: a Ctrl+C meant for the editor does not stop a conversion.
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
  posix_spawnattr_setpgroup(&attributes, 0);
  pid_t pid = 0;
  const int error = posix_spawn(&pid, m_program.c_str(), &actions, &attributes, argv.data(), environ);
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  if (error != 0) {
    std::lock_guard lock(m_mutex);
    m_failures.push_back({conversion, std::strerror(error)});
    return;
  }
  if (m_mode == Mode::Detached) {
    std::thread([pid] {
      int status = 0;
      while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
      }
    }).detach();
  } else {
    std::lock_guard lock(m_mutex);
    m_running.emplace_back(pid, conversion);
  }
}

std::vector<FfmpegConverter::Failure> FfmpegConverter::Wait() {
  std::vector<std::pair<pid_t, Conversion>> running;
  {
    std::lock_guard lock(m_mutex);
    running.swap(m_running);
  }
  std::vector<Failure> failures;
  for (const auto& [pid, conversion] : running) {
    int status = 0;
    pid_t done;
    while ((done = ::waitpid(pid, &status, 0)) < 0 && errno == EINTR) {
    }
    if (done < 0) {
      failures.push_back({conversion, std::strerror(errno)});
    } else if (WIFSIGNALED(status)) {
      failures.push_back({conversion, "ffmpeg ended by signal " + std::to_string(WTERMSIG(status))});
    } else if (WEXITSTATUS(status) != 0) {
      failures.push_back({conversion, "ffmpeg ended with status " + std::to_string(WEXITSTATUS(status))});
    }
  }
  std::lock_guard lock(m_mutex);
  failures.insert(failures.begin(), m_failures.begin(), m_failures.end());
  m_failures.clear();
  return failures;
}

}  // namespace exporter
